module facts {
}
