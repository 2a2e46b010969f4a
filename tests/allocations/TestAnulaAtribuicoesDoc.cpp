#include "ApoioAtribuicoes.h"

#include "allocations/Atribuicoes.h"
#include "allocations/ComandosAtribuicoes.h"
#include "db/Registos.h"

namespace {

using Terceiros = JanelaConversor::Terceiros;

// The client document FAC 00000001 of CLI1 (total 100) and its counterparts.
class AnulacaoAtribuicoes : public ServidorAtribuicoes {
protected:
    qint64 DocCli(const QString &codigo, const QString &tipo, const QString &numero, const char *total, const char *saldo,
                  const QString &data = QStringLiteral("2014-02-01"))
    {
        return Doc(QStringLiteral("MovCliente"), codigo, tipo, numero, data, QStringLiteral("D+"), total, saldo);
    }
    void AtribCli(const QString &terceiro, const QString &tipo0, const QString &num0, const QString &tipo1,
                  const QString &num1, const char *valor)
    {
        Atrib(QStringLiteral("C"), terceiro, tipo0, num0, QStringLiteral("2014-02-01"), tipo1, num1,
              QStringLiteral("2014-02-01"), valor);
    }
    // The row the check would show for the document, selected.
    void Selecciona(qint64 numRegisto, const QString &codigo, const QString &tipo, const QString &numero,
                    const QString &data = QStringLiteral("2014-02-01"))
    {
        auto &lista = janela.Atribuicoes(Terceiros::Clientes);
        lista.linhas = {{QStringLiteral("outra")},
                        {QString::number(numRegisto), codigo, QStringLiteral("Nome"), data, tipo, QStringLiteral("Factura"),
                         numero, QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("70")}};
        lista.seleccionada = 1;
    }
    // "Tipo0 Num0>Tipo1 Num1 amount" of the allocations left, in order.
    QStringList Atribuicoes()
    {
        QStringList r;
        Registos rs;
        rs.Abre(destino, QStringLiteral("select Terceiro,Tipo0,Num0,Tipo1,Num1,Avalor from Atribui order by NumRegisto"));
        while (!rs.Fim()) {
            r << rs.Valor(0).toString() + QLatin1Char(':') + rs.Valor(1).toString() + QLatin1Char(' ') + rs.Valor(2).toString()
                     + QLatin1Char('>') + rs.Valor(3).toString() + QLatin1Char(' ') + rs.Valor(4).toString() + QLatin1Char(' ')
                     + Montante::DeVariant(rs.Valor(5)).ParaTexto();
            rs.MoveSeguinte();
        }
        return r;
    }
    QStringList Celulas() { return janela.Atribuicoes(Terceiros::Clientes).linhas.at(1).mid(ColunaAtrib::SaldoDoc); }
};

TEST_F(AnulacaoAtribuicoes, DevolveOsValoresAosOutrosDocumentos)
{
    const qint64 doc = DocCli(QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"), "100", "0");
    const qint64 r1 = DocCli(QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000001"), "60", "0");
    const qint64 r2 = DocCli(QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000002"), "50", "20");
    const qint64 nc = DocCli(QStringLiteral("CLI1"), QStringLiteral("NCR"), QStringLiteral("00000005"), "30", "25");
    AtribCli(QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000001"), QStringLiteral("FAC"), QStringLiteral("00000001"), "60");
    // 20 + 40 passes the receipt's total of 50: it stops at 50.
    AtribCli(QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000002"), QStringLiteral("FAC"), QStringLiteral("00000001"), "40");
    AtribCli(QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000002"), QStringLiteral("FAC"), QStringLiteral("00000001"), "0");
    AtribCli(QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"), QStringLiteral("NCR"), QStringLiteral("00000005"), "5");
    // The other document is missing: the allocation goes all the same.
    AtribCli(QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"), QStringLiteral("NCR"), QStringLiteral("00000077"), "9");
    // Allocations of other documents or kept as they are.
    AtribCli(QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000002"), QStringLiteral("FAC"), QStringLiteral("00000002"), "7");
    Atrib(QStringLiteral("F"), QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000001"), QStringLiteral("2014-02-01"),
          QStringLiteral("FAC"), QStringLiteral("00000001"), QStringLiteral("2014-02-01"), "3");
    Selecciona(doc, QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"));

    AnulaAtribuicoesDocCliente();

    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), doc), QStringLiteral("100"));
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), r1), QStringLiteral("60"));
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), r2), QStringLiteral("50"));
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), nc), QStringLiteral("30"));
    EXPECT_EQ(Atribuicoes(), (QStringList{"CLI1:REC 00000002>FAC 00000001 0", "CLI1:REC 00000002>FAC 00000002 7",
                                          "CLI1:REC 00000001>FAC 00000001 3"}));
    EXPECT_EQ(Celulas(), (QStringList{"100", "0"}));
    EXPECT_EQ(janela.Atribuicoes(Terceiros::Clientes).linhas.at(0), QStringList{QStringLiteral("outra")});
    EXPECT_TRUE(janela.mensagens.empty());

    // A second run finds nothing left to give back.
    destino.Executa(QStringLiteral("update MovCliente set SaldoDoc=0 where NumRegisto=?"), {doc});
    destino.ConfirmaGrupo();
    AnulaAtribuicoesDocCliente();
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), doc), QStringLiteral("100"));
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), r2), QStringLiteral("50"));
    EXPECT_EQ(Atribuicoes().size(), 3);
}

// Another client's documents of the same keys are not touched, whichever was
// written first: a look-up that forgot the client would find the first one.
TEST_F(AnulacaoAtribuicoes, DoisClientesComAMesmaChaveDeDocumento)
{
    for (const bool outroPrimeiro : {false, true}) {
        SCOPED_TRACE(outroPrimeiro ? "the other client's documents written first" : "the client's documents written first");
        destino.Executa(QStringLiteral("delete from MovCliente"));
        destino.Executa(QStringLiteral("delete from Atribui"));
        qint64 doc = 0, rec = 0, docOutro = 0, recOutro = 0;
        auto proprios = [&] {
            doc = DocCli(QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"), "100", "40");
            rec = DocCli(QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000001"), "60", "0");
        };
        auto outros = [&] {
            docOutro = DocCli(QStringLiteral("CLI2"), QStringLiteral("FAC"), QStringLiteral("00000001"), "80", "0");
            recOutro = DocCli(QStringLiteral("CLI2"), QStringLiteral("REC"), QStringLiteral("00000001"), "80", "0");
        };
        if (outroPrimeiro) {
            outros();
            proprios();
        } else {
            proprios();
            outros();
        }
        AtribCli(QStringLiteral("CLI2"), QStringLiteral("REC"), QStringLiteral("00000001"), QStringLiteral("FAC"), QStringLiteral("00000001"), "80");
        AtribCli(QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000001"), QStringLiteral("FAC"), QStringLiteral("00000001"), "60");
        destino.ConfirmaGrupo();
        Selecciona(doc, QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"));

        AnulaAtribuicoesDocCliente();

        EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), doc), QStringLiteral("100"));
        EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), rec), QStringLiteral("60"));
        EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), docOutro), QStringLiteral("0"));
        EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), recOutro), QStringLiteral("0"));
        EXPECT_EQ(Atribuicoes(), QStringList{QStringLiteral("CLI2:REC 00000001>FAC 00000001 80")});
    }
}

TEST_F(AnulacaoAtribuicoes, DocumentoSemAtribuicoesSoRepoeOSaldo)
{
    const qint64 doc = DocCli(QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"), "99.95", "0");
    Selecciona(doc, QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"));
    AnulaAtribuicoesDocCliente();
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), doc), QStringLiteral("99.95"));
    EXPECT_EQ(Celulas(), (QStringList{"99.95", "0"}));
}

TEST_F(AnulacaoAtribuicoes, DocumentoDesaparecidoDeixaALinha)
{
    Selecciona(42, QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"));
    AnulaAtribuicoesDocCliente();
    EXPECT_EQ(Celulas(), (QStringList{"0", "70"}));
    EXPECT_TRUE(janela.mensagens.empty());
}

TEST_F(AnulacaoAtribuicoes, SemLinhaSeleccionadaNaoFazNada)
{
    const qint64 doc = DocCli(QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"), "100", "0");
    AtribCli(QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000001"), QStringLiteral("FAC"), QStringLiteral("00000001"), "60");
    AnulaAtribuicoesDocCliente(); // an empty list
    Selecciona(doc, QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"));
    janela.Atribuicoes(Terceiros::Clientes).seleccionada = -1;
    AnulaAtribuicoesDocCliente();
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), doc), QStringLiteral("0"));
    EXPECT_EQ(Atribuicoes().size(), 1);
    EXPECT_TRUE(janela.mensagens.empty());
}

TEST_F(AnulacaoAtribuicoes, ErroAMeioDeixaCadaAtribuicaoInteira)
{
    const qint64 doc = DocCli(QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"), "100", "0");
    const qint64 r1 = DocCli(QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000001"), "60", "0");
    const qint64 r2 = DocCli(QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000002"), "40", "0");
    AtribCli(QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000001"), QStringLiteral("FAC"), QStringLiteral("00000001"), "60");
    AtribCli(QStringLiteral("CLI1"), QStringLiteral("REC"), QStringLiteral("00000002"), QStringLiteral("FAC"), QStringLiteral("00000001"), "40");
    // The second allocation cannot be deleted.
    destino.Executa(QStringLiteral("create trigger Falha before delete on Atribui when old.Num0='00000002' "
                                   "begin select raise(abort, 'bloqueado'); end"));
    Selecciona(doc, QStringLiteral("CLI1"), QStringLiteral("FAC"), QStringLiteral("00000001"));

    AnulaAtribuicoesDocCliente();

    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), r1), QStringLiteral("60"));
    // Its amount was not given back: a later run gives it once.
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), r2), QStringLiteral("0"));
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), doc), QStringLiteral("0"));
    EXPECT_EQ(Atribuicoes(), QStringList{QStringLiteral("CLI1:REC 00000002>FAC 00000001 40")});
    ASSERT_EQ(janela.mensagens.size(), 1u);
    EXPECT_EQ(janela.mensagens[0].icone, JanelaConversor::Icone::Erro);

    destino.Executa(QStringLiteral("drop trigger Falha"));
    AnulaAtribuicoesDocCliente();
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), r2), QStringLiteral("40"));
    EXPECT_EQ(Saldo(QStringLiteral("MovCliente"), doc), QStringLiteral("100"));
    EXPECT_TRUE(Atribuicoes().isEmpty());
}

} // namespace
