package cache;

import java.lang.instrument.Instrumentation;

// An agent that does nothing: a launch with -javaagent of its jar.
public class Agent {
    public static void premain(String options, Instrumentation instrumentation) {
    }
}
