package samejava;

// An instance main of an abstract class: no object can be made.
public abstract class AbstractMain {
    void main() {
        System.out.println("not reached");
    }
}
