package samejava;

// A private static main(String[]) is no main: the main() beside it is.
public class PrivateMain {
    private static void main(String[] args) {
        System.out.println("private main(String[])");
    }

    void main() {
        System.out.println("main() beside a private main(String[])");
    }
}
