package hello;

// Shows the module it runs in, whether java.lang is open to it, a system
// property and its arguments.
public class Main {
    public static void main(String[] args) throws Exception {
        String opened;
        try {
            java.lang.reflect.Field value = String.class.getDeclaredField("value");
            value.setAccessible(true);
            opened = "yes";
        } catch (RuntimeException e) {
            opened = "no (" + e.getClass().getSimpleName() + ")";
        }
        System.out.println("opens java.lang=" + opened);
        System.out.println("probe.prop=" + System.getProperty("probe.prop"));
        System.out.println("module=" + Main.class.getModule().getName());
        System.out.println("args=" + String.join("|", args));
    }
}
