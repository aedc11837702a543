package probe;

import java.lang.management.ManagementFactory;

// Shows the options the VM was created with, one line each as hex code
// points ("option=2d 44 61 "), so that blanks, quotes and control
// characters in them stay visible: what the java launcher made of
// JDK_JAVA_OPTIONS.
public class InputArgs {
    public static void main(String[] args) {
        for (String option : ManagementFactory.getRuntimeMXBean().getInputArguments()) {
            StringBuilder line = new StringBuilder("option=");
            option.codePoints().forEach(c -> line.append(Integer.toHexString(c)).append(' '));
            System.out.println(line);
        }
    }
}
