// Keeps the static resource library non-empty; the images register themselves.
int lotsentry_resources_anchor = 0;
