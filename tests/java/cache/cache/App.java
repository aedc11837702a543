package cache;

import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;
import java.util.stream.Collectors;

// The class-data cache's application: a few classes of its own and some of
// the runtime's, a greeting a test can change in the built class file
// without changing its size, a way to end with a status of its own, the
// version of a jar it depends on, and a wait for a file a test makes.
public class App {
    public static void main(String[] args) throws InterruptedException {
        List<String> words = List.of(args);
        if (words.size() == 1 && words.get(0).equals("dep")) {
            System.out.println(Text.greeting() + ", " + dep.Version.text());
            return;
        }
        if (words.size() == 2 && words.get(0).equals("await")) {
            // At most a minute, so that a test that never makes the file
            // still ends.
            Path path = Paths.get(words.get(1));
            for (int i = 0; i < 6000 && !Files.exists(path); i++) Thread.sleep(10);
            System.out.println(Text.greeting() + ": " + (Files.exists(path) ? "went on" : "waited in vain"));
            return;
        }
        if (words.size() == 2 && words.get(0).equals("exit")) {
            System.out.println(Text.greeting());
            System.exit(Integer.parseInt(words.get(1)));
        }
        if (words.size() == 1 && words.get(0).equals("throw")) throw new IllegalStateException(Text.greeting());
        String shown = words.stream().map(w -> "<" + w + ">").collect(Collectors.joining(" "));
        System.out.println(Text.greeting() + ": " + shown);
        System.err.println("to stderr: " + words.size());
    }
}
