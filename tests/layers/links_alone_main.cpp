// The program of a layer's link check: it runs nothing. Its link takes in
// every object of one layer's library, so each symbol those objects use
// must come from the layers that library links.
int main() { return 0; }
