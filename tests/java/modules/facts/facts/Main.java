package facts;

// The properties a module run is given.
public class Main {
    public static void main(String[] args) {
        System.out.println("java.class.path=" + System.getProperty("java.class.path"));
        System.out.println("jdk.module.main=" + System.getProperty("jdk.module.main"));
        System.out.println("jdk.module.main.class=" + System.getProperty("jdk.module.main.class"));
        System.out.println("module=" + Main.class.getModule().getName());
    }
}
