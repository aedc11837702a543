package app;

// Shows what the launcher handed over: the arguments (also as code points,
// so that their decoding is visible whatever the output encoding) and the
// properties the launcher set.
public class Main {
    public static void main(String[] args) {
        StringBuilder shown = new StringBuilder("args=");
        StringBuilder points = new StringBuilder("codepoints=");
        for (String arg : args) {
            shown.append('[').append(arg).append(']');
            points.append('[');
            arg.codePoints().forEach(c -> points.append(Integer.toHexString(c)).append(' '));
            points.append(']');
        }
        System.out.println(shown);
        System.out.println(points);
        System.out.println("count=" + args.length);
        System.out.println("java.class.path=" + System.getProperty("java.class.path"));
        System.out.println("sun.java.command=" + System.getProperty("sun.java.command"));
    }
}
