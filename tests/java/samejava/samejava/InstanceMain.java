package samejava;

// An instance main without parameters, called on an object its
// constructor made.
class InstanceMain {
    private final String made;

    InstanceMain() {
        made = "by the constructor";
    }

    void main() {
        System.out.println("instance main(), " + made);
    }
}
