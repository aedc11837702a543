package app;

public class Thrower {
    public static void main(String[] args) {
        System.out.println("thrower started");
        throw new IllegalStateException("boom");
    }
}
