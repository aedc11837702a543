package sun.misc;

// Stands in for the version report that old runtimes carried.
public class Version {
    public static void print() {
        System.err.println("fixture version 1.4.2");
    }
}
