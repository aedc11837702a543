package dep;

// A class of a jar the application depends on: a test rewrites its text in
// place (same length) to rebuild that jar with the same size.
public class Version {
    public static String text() {
        return "dependency of the first build";
    }
}
