package samejava;

// A static main without parameters.
public class StaticNoArgs {
    static void main() {
        System.out.println("static main()");
    }
}
