#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow janela;
    janela.setWindowTitle(QStringLiteral("Conversor de Base de Dados (Velarion para Orvan)"));
    janela.show();
    return app.exec();
}
