package samejava;

// An instance main(String[]) inherited from the superclass, beside a
// static main() of its own: the one with the arguments is picked.
public class InheritedMain extends MainBase {
    static void main() {
        System.out.println("static main() of InheritedMain");
    }
}

class MainBase {
    protected void main(String[] args) {
        System.out.println("inherited main(String[]) on " + getClass().getSimpleName() + ": " + String.join("|", args));
    }
}
