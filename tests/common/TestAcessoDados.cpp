#include "common/AcessoDados.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "support/ServidorTeste.h"

#include <QRegularExpression>
#include <QSet>

namespace {

class AcessoDados : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        Insere(destino, QStringLiteral("TabPostal"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
               {QStringLiteral("O'Porto"), QVariant()});
        Insere(destino, QStringLiteral("TabPostal"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
               {QStringLiteral("1000-001"), QStringLiteral("LISBOA")});
    }
};

TEST_F(AcessoDados, AbreLigacaoComServidorEmBrancoNadaFaz)
{
    EXPECT_FALSE(AbreLigacaoSQL(destino, QStringLiteral("   "), NomeDestino(), QStringLiteral("sa"), QString(),
                                QStringLiteral("SQL"), 10, 10, false));
    EXPECT_TRUE(janela.mensagens.empty());
    EXPECT_TRUE(destino.EstaAberta()); // the caller's connection is left as it was
}

TEST_F(AcessoDados, FalhaDeLigacaoMostraServidorNumeroEDescricao)
{
    // an open connection is closed and replaced even when the new one fails
    EXPECT_FALSE(AbreLigacaoSQL(destino, Servidor(), QStringLiteral("NaoExiste"), QStringLiteral("sa"),
                                QStringLiteral("x"), QStringLiteral("SQL"), 10, 10, false));
    EXPECT_FALSE(destino.EstaAberta());
    ASSERT_EQ(janela.mensagens.size(), 1u);
    const auto &m = janela.mensagens.front();
    // One sentence saying what happened to which database, then the number
    // and the text for the technician; no SQL Server text on this engine.
    const QStringList linhas = m.texto.split(QLatin1Char('\n'));
    ASSERT_EQ(linhas.size(), 3) << m.texto.toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("Falnha na Ligação à Base de Dados (") + Servidor()
                             + QStringLiteral("): a base de dados \"NaoExiste\" não existe neste servidor."));
    EXPECT_TRUE(linhas[1].isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Erro -?\\d+: \\S")).match(linhas[2]).hasMatch()) << linhas[2].toStdString();
    EXPECT_FALSE(m.texto.contains(QStringLiteral("login"), Qt::CaseInsensitive)) << m.texto.toStdString();
    EXPECT_EQ(m.icone, JanelaConversor::Icone::Erro);
    EXPECT_EQ(m.titulo, QStringLiteral("Pontrel"));

    // silent: nothing shown, still false
    EXPECT_FALSE(AbreLigacaoSQL(destino, Servidor(), QStringLiteral("NaoExiste"), QStringLiteral("sa"), QString(),
                                QStringLiteral("SQL"), 10, 10, true));
    EXPECT_EQ(janela.mensagens.size(), 1u);
    EXPECT_TRUE(AbreLigacaoSQL(destino, Servidor(), NomeDestino(), QStringLiteral("sa"), QString(),
                               QStringLiteral("SQL"), 10, 10, false));
}

TEST_F(AcessoDados, LeiturasDistinguemNuloDoDefeito)
{
    struct Caso {
        const char *descricao;
        QVariant obtido;
        QVariant esperado; // an invalid QVariant stands for a database Null
    };
    const Caso casos[] = {
        {"LeValorSQL without rows, numeric", LeValorSQL(destino, QStringLiteral("select Descricao from TabPostal where 1=0"), QStringLiteral("Descricao"), true), QVariant(0)},
        {"LeValorSQL without rows, text", LeValorSQL(destino, QStringLiteral("select Descricao from TabPostal where 1=0"), QStringLiteral("Descricao"), false), QVariant(QString())},
        {"LeValorSQL of a Null", LeValorSQL(destino, QStringLiteral("select Descricao from TabPostal where Codigo like 'O%'"), QStringLiteral("Descricao"), true), QVariant()},
        {"LeValorCampo of a Null", LeValorCampo(destino, QStringLiteral("TabPostal"), QStringLiteral("Descricao"), QStringLiteral("O'Porto"), QStringLiteral("Codigo"), true), QVariant(0)},
        {"LeValorCampo without a row", LeValorCampo(destino, QStringLiteral("TabPostal"), QStringLiteral("Descricao"), QStringLiteral("9999"), QStringLiteral("Codigo"), false), QVariant(QString())},
        {"LeValorCampo with an apostrophe in the key", LeValorCampo(destino, QStringLiteral("TabPostal"), QStringLiteral("Codigo"), QStringLiteral("O'Porto"), QStringLiteral("Codigo"), false), QVariant(QStringLiteral("O'Porto"))},
        {"LeValorCampo without a key: first non-null", LeValorCampo(destino, QStringLiteral("TabPostal"), QStringLiteral("Descricao"), QString(), QStringLiteral(" "), false), QVariant(QStringLiteral("LISBOA"))},
    };
    for (const auto &c : casos) {
        if (!c.esperado.isValid()) {
            EXPECT_TRUE(c.obtido.isNull()) << c.descricao;
        } else {
            EXPECT_FALSE(c.obtido.isNull()) << c.descricao;
            EXPECT_EQ(c.obtido.toString(), c.esperado.toString()) << c.descricao;
        }
    }
    EXPECT_THROW(LeValorSQL(destino, QStringLiteral("select x from NaoExiste"), QStringLiteral("x"), true), ErroBD);
}

TEST_F(AcessoDados, ContaRegistos)
{
    EXPECT_EQ(ContaRegistos(destino, QStringLiteral("TabPostal"), QString()), 2);
    EXPECT_EQ(ContaRegistos(destino, QStringLiteral("TabPostal"), QStringLiteral(" where Descricao Is Null")), 1);
    EXPECT_EQ(ContaRegistos(destino, QStringLiteral("TabTipoMov"), QString()), 0);
    EXPECT_EQ(ContaRegistos(destino, QStringLiteral("NaoExiste"), QString()), 0);
    Ligacao fechada;
    EXPECT_EQ(ContaRegistos(fechada, QStringLiteral("TabPostal"), QString()), 0);
}

TEST_F(AcessoDados, DuplicaRegisto)
{
    destino.Executa(QStringLiteral("insert into TabTipoMov (Codigo, Descricao, Modulo) values ('C01', 'Factura', 'CL')"));
    const int original = LeValorSQL(destino, QStringLiteral("select NumRegisto from TabTipoMov"), QStringLiteral("NumRegisto"), true).toInt();
    EXPECT_EQ(DuplicaRegisto(destino, QStringLiteral("TabTipoMov"), 999, QString(), QString()), 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov")), 1);

    const int nova = DuplicaRegisto(destino, QStringLiteral("TabTipoMov"), original, QStringLiteral("modulo"), QStringLiteral(" "));
    EXPECT_GT(nova, original);
    EXPECT_EQ(Conta(destino, QStringLiteral("TabTipoMov"), QStringLiteral("Codigo = 'C01' and Descricao = 'Factura'")), 2);
    EXPECT_TRUE(Valor(destino, QStringLiteral("select Modulo from TabTipoMov where NumRegisto = %1").arg(nova)).isNull());
}

TEST_F(AcessoDados, ValorOuDefeitoEExecutaSQL)
{
    EXPECT_EQ(ValorOuDefeito(QVariant(QString()), false, QVariant(QStringLiteral("x"))).toString(), QString());
    EXPECT_EQ(ValorOuDefeito(QVariant(QMetaType(QMetaType::QString)), false, QVariant(QStringLiteral("x"))).toString(), QStringLiteral("x"));
    EXPECT_EQ(ValorOuDefeito(QVariant(QMetaType(QMetaType::Int)), true).toInt(), 0);
    EXPECT_EQ(ValorOuDefeito(QVariant(QMetaType(QMetaType::Int)), false).toString(), QString());

    EXPECT_TRUE(ExecutaSQL(destino, QStringLiteral("delete from TabPostal where Codigo = '1000-001'")));
    EXPECT_FALSE(ExecutaSQL(destino, QStringLiteral("delete from NaoExiste")));
    EXPECT_TRUE(janela.mensagens.empty());
}

// The audit date and time has one form on the embedded engine, whether the
// statement writes GetDate() or the program gives the value, so that values
// of one second compare and sort by the time they were written.
TEST_F(AcessoDados, DataSysNumaSoForma)
{
    destino.Executa(QStringLiteral("insert into TabPostal (Codigo, Descricao, Rua, Utilizador, DataSys) "
                                   "values ('GetDate', '', '', '00', GetDate())"));
    destino.Executa(QStringLiteral("insert into TabPostal (Codigo, Descricao, Rua, Utilizador, DataSys) "
                                   "values ('Programa', '', '', '00', ?)"),
                    {DataHoraActual(destino)});
    const QRegularExpression forma(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$"));
    for (const char *codigo : {"GetDate", "Programa"}) {
        const QString v = Valor(destino, QStringLiteral("select DataSys from TabPostal where Codigo = '%1'").arg(QLatin1String(codigo))).toString();
        EXPECT_TRUE(forma.match(v).hasMatch()) << codigo << ": " << v.toStdString();
    }
    EXPECT_LE(Valor(destino, QStringLiteral("select DataSys from TabPostal where Codigo = 'GetDate'")).toString(),
              Valor(destino, QStringLiteral("select DataSys from TabPostal where Codigo = 'Programa'")).toString());
}

TEST(ObtemGUID, FormaDoRegistoEUnico)
{
    const QRegularExpression forma(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    QSet<QString> vistos;
    for (int i = 0; i < 100; ++i) {
        const QString g = ObtemGUID();
        EXPECT_EQ(g.size(), 38);
        EXPECT_TRUE(forma.match(g).hasMatch()) << g.toStdString();
        vistos.insert(g);
    }
    EXPECT_EQ(vistos.size(), 100);
}

} // namespace
