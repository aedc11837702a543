package samejava;

// How deep main's recursion goes before its stack overflows: what -Xss
// gives the thread main runs on.
public class Deep {
    static int depth;

    static void down() {
        depth++;
        down();
    }

    public static void main(String[] args) {
        try {
            down();
        } catch (StackOverflowError e) {
            // The depth reached is the answer.
        }
        System.out.println("depth=" + depth);
    }
}
