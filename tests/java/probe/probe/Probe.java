package probe;

// Shows what a Java 9+ command line gave the VM: whether java.lang is open
// to this class's module (setAccessible on a private field of String), a
// system property, the module it runs in and its arguments.
public class Probe {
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
        System.out.println("module=" + Probe.class.getModule().getName());
        System.out.println("args=" + String.join("|", args));
    }
}
