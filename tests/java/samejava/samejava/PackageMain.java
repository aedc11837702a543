package samejava;

// A static main(String[]) of package access.
class PackageMain {
    static void main(String[] args) {
        System.out.println("package main(String[]): " + String.join("|", args));
    }
}
