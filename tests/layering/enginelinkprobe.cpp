// Linked with every object of every engine library and never run: that it links without Qt
// Widgets, and needs no widget library, is what the layering check looks at.
int main()
{
    return 0;
}
