package cache;

import java.util.List;
import java.util.stream.Collectors;

// The class-data cache's application: a few classes of its own and some of
// the runtime's, a greeting a test can change in the built class file
// without changing its size, and a way to end with a status of its own.
public class App {
    public static void main(String[] args) {
        List<String> words = List.of(args);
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
