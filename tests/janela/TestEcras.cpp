/*
 * Shows the real window, checks it is at least 828 by 456, and saves a PNG of each tab into the
 * screens folder, named from separador1.
 */
#include "AplicacaoTeste.h"

#include "common/Janela.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

// Shows the real window and keeps a picture of each tab, for a person to look at.
TEST(Ecras, GuardaUmaImagemDeCadaSeparador)
{
    GaranteAplicacao();
    const QString pasta = PastaEcras();
    ASSERT_TRUE(QDir().mkpath(pasta));

    JanelaTeste janela;
    DefineJanela(&janela);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    EXPECT_GE(janela.width(), 828);
    EXPECT_GE(janela.height(), 456);

    for (int i = 0; i < janela.tabPagina->count(); ++i) {
        janela.tabPagina->setCurrentIndex(i);
        // Lets the newly chosen tab lay out and paint before the grab.
        QCoreApplication::processEvents();
        const QString ficheiro = QDir(pasta).filePath(QStringLiteral("separador%1.png").arg(i + 1));
        // Removes an older picture so the size check can only pass on this run's file.
        QFile::remove(ficheiro);
        ASSERT_TRUE(janela.grab().save(ficheiro)) << ficheiro.toStdString();
        EXPECT_GT(QFileInfo(ficheiro).size(), 0) << ficheiro.toStdString();
    }
    DefineJanela(nullptr);
}
