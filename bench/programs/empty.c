/* An empty program: what starting and ending a program costs. */
int main(void) { return 0; }
