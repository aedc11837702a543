package cache;

// The greeting, in a class of its own: a test rewrites its text in place
// (same length) to rebuild the jar with the same size.
class Text {
    static String greeting() {
        return "greetings from the first build";
    }
}
