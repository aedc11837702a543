package demo;

// The demo application: greets, and shows what the launcher handed over.
public class Hello {
    public static void main(String[] args) {
        System.out.println("Hello from a Java application started by the launcher.");
        System.out.println("Arguments: " + String.join(" ", args));
        System.out.println("Class path: " + System.getProperty("java.class.path"));
        System.out.println("Command: " + System.getProperty("sun.java.command"));
    }
}
