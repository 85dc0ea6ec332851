// The floor for the tool's memory: a Qt Core program that starts its
// application object and ends.
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return 0;
}
