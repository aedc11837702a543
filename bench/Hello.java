// The trivial application of the time-to-main comparison.
public class Hello {
    public static void main(String[] args) {
        System.out.println("hello from main");
    }
}
