// Start-up of the program.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setObjectName(QStringLiteral("DataShow"));
    window.setWindowTitle(QStringLiteral("Quodax VezoRore"));
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
