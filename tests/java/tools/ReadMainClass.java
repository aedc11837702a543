import java.util.jar.JarFile;

// Opens the file named by its argument as a jar, as the runtime opens the
// jar of an embedded-jar executable, and prints its Main-Class.
public class ReadMainClass {
    public static void main(String[] args) throws Exception {
        try (JarFile jar = new JarFile(args[0])) {
            System.out.println(jar.getManifest().getMainAttributes().getValue("Main-Class"));
        }
    }
}
