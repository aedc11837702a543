package samejava;

// Installs a default uncaught-exception handler, as crash reporters do,
// then throws out of main; with an argument "throw" the handler throws
// too.
public class Handler {
    public static void main(String[] args) {
        boolean handlerThrows = args.length > 0 && args[0].equals("throw");
        Thread.setDefaultUncaughtExceptionHandler((thread, e) -> {
            System.err.println("handler: " + thread.getName() + ": " + e);
            if (handlerThrows) throw new IllegalStateException("thrown by the handler");
        });
        System.out.println("main started");
        throw new UnsupportedOperationException("thrown by main");
    }
}
