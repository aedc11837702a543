package samejava;

// An instance main whose constructor throws.
public class ThrowingConstructor {
    ThrowingConstructor() {
        throw new IllegalStateException("thrown by the constructor");
    }

    void main() {
        System.out.println("not reached");
    }
}
