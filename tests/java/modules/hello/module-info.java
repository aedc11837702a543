// A module of its own for the -m and --module launches.
module hello {
}
