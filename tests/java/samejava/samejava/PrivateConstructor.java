package samejava;

// An instance main whose class has only a private constructor: nothing to
// launch.
public class PrivateConstructor {
    private PrivateConstructor() {
    }

    void main() {
        System.out.println("not reached");
    }
}
