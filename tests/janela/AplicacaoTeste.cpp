/*
 * Helpers for the window tests: they create the one QApplication, save a picture of a window, read
 * single values through a database connection, and show a window after making it the one every
 * routine uses. MostraJanela sets that window and LargaJanela clears it before deleting it, so the
 * two bracket a test's window.
 */
#include "AplicacaoTeste.h"

#include "db/Ligacao.h"
#include "db/Registos.h"

#include "common/Janela.h"

#include <QApplication>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

void GaranteAplicacao()
{
    // These are static because QApplication keeps a reference to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char nome[] = "testes_janela";
    static char *argv[] = {nome, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

QString PastaEcras()
{
    const QString pasta = qEnvironmentVariable("CONVERSOR_PASTA_ECRAS");
    return pasta.isEmpty() ? QStringLiteral(CONVERSOR_PASTA_ECRAS_DEFEITO) : pasta;
}

void GuardaImagem(QWidget &janela, const QString &nome)
{
    const QString pasta = PastaEcras();
    ASSERT_TRUE(QDir().mkpath(pasta));
    // Pending paints are processed first so that grab() captures the window as it now stands.
    QCoreApplication::processEvents();
    const QString ficheiro = QDir(pasta).filePath(nome);
    // The old file is removed first, so a failed save cannot leave an earlier run's picture in
    // place.
    QFile::remove(ficheiro);
    ASSERT_TRUE(janela.grab().save(ficheiro)) << ficheiro.toStdString();
}

QVariant Valor(Ligacao &l, const QString &sql, const QVariantList &parametros)
{
    Registos r;
    r.Abre(l, sql, Registos::Modo::Leitura, parametros);
    // A query with no rows gives an invalid QVariant, which Conta's toInt() turns into 0.
    return r.Fim() ? QVariant() : r.Valor(0);
}

int Conta(Ligacao &l, const QString &tabela, const QString &condicao, const QVariantList &parametros)
{
    // The where clause is added only for a non-empty condition, e.g. ("MovCliente", "Tipo=?")
    // gives "select count(*) from MovCliente where Tipo=?".
    return Valor(l, QStringLiteral("select count(*) from ") + tabela
                        + (condicao.isEmpty() ? QString() : QStringLiteral(" where ") + condicao),
                 parametros)
        .toInt();
}

bool MostraJanela(FrmConversor &janela, const QString &servidor, const QString &baseDados)
{
    if (!servidor.isEmpty()) {
        janela.txtDestinoServidor->setText(servidor);
        janela.txtDestinoBD->setText(baseDados);
    }
    DefineJanela(&janela);
    janela.show();
    return QTest::qWaitForWindowExposed(&janela);
}

void LargaJanela::operator()(FrmConversor *janela) const
{
    // The window is unset before it is deleted, so no routine is left holding a deleted window.
    DefineJanela(nullptr);
    delete janela;
}
