#include "db/ErroBD.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/EliminaConvertidos.h"
#include "exactlyonce/MarcasStaging.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "exactlyonce/TabelasPrograma.h"
#include "posting/AvancaSerie.h"
#include "support/ServidorTeste.h"

#include <functional>
#include <string>

namespace {

class RegistosConvertidosTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        for (const char *t : {"ZDCL03", "ZDPR03"}) {
            CriaTabelaStaging(QString::fromLatin1(t) + QStringLiteral("\n  NumRegisto identity\n  Convertido varchar(1)\n"));
            for (int i = 0; i < 3; ++i)
                Insere(staging, QString::fromLatin1(t), {QStringLiteral("Convertido")}, {QStringLiteral("N")});
        }
    }

    // A target row written the way the posting routines write them.
    int64_t Escreve(const QString &tabela, const QString &tipo)
    {
        const int64_t n =
            destino.InsereDevolveIdentidade(QStringLiteral("insert into ") + tabela + QStringLiteral(" (Tipo) values (?)"), {tipo})
                .toLongLong();
        RegistaDestino(tabela, n);
        return n;
    }

    // One client document (staging row `doc`) with one line (staging row `linha`).
    void ConverteDocumento(int doc, int linha)
    {
        UnidadeConversao unidade(destino, &staging);
        OrigemConversao origem(QStringLiteral("ZdCl03"), doc);
        Escreve(QStringLiteral("MovCliente"), QStringLiteral("FAC"));
        MarcaConvertido(staging, QStringLiteral("ZDCL03"), doc);
        {
            OrigemConversao origemLinha(QStringLiteral("ZDPR03"), linha);
            Escreve(QStringLiteral("MovProduto"), QStringLiteral("FAC"));
            Escreve(QStringLiteral("MovProduto"), QStringLiteral("Z05"));
            MarcaConvertido(staging, QStringLiteral("ZDPR03"), linha);
        }
        unidade.Confirma();
    }

    QString Convertidos(const QString &tabela)
    {
        QString r;
        for (int i = 1; i <= 3; ++i)
            r += Valor(staging, QStringLiteral("select Convertido from %1 where NumRegisto=%2").arg(tabela).arg(i)).toString();
        return r;
    }
};

TEST_F(RegistosConvertidosTeste, EliminaSoOQueASeccaoEscreveuEPoeAsLinhasANaoConvertidas)
{
    {
        SeccaoConversao seccao(destino, staging, QStringLiteral("MovCliente"));
        ConverteDocumento(1, 1);
        ConverteDocumento(2, 2);
    }
    {
        // Another conversion writes into the same tables.
        SeccaoConversao outra(destino, staging, QStringLiteral("MOVPRODUTO_GUIAS"));
        OrigemConversao origem(QStringLiteral("ZDPR03"), 3);
        Escreve(QStringLiteral("MovProduto"), QStringLiteral("GR+"));
        MarcaConvertido(staging, QStringLiteral("ZDPR03"), 3);
        Escreve(QStringLiteral("MovCliente"), QStringLiteral("GR+"));
    }
    Escreve(QStringLiteral("MovCliente"), QStringLiteral("SIC")); // written outside any conversion
    ASSERT_EQ(Convertidos(QStringLiteral("ZDCL03")), QStringLiteral("SSN"));
    ASSERT_EQ(Convertidos(QStringLiteral("ZDPR03")), QStringLiteral("SSS"));

    EliminaConvertidos(destino, staging, QStringLiteral("MOVCLIENTE"));

    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 2);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente"), QStringLiteral("Tipo='FAC'")), 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 1);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='GR+'")), 1);
    EXPECT_EQ(Convertidos(QStringLiteral("ZDCL03")), QStringLiteral("NNN"));
    EXPECT_EQ(Convertidos(QStringLiteral("ZDPR03")), QStringLiteral("NNS"));

    // Forgotten once removed: a second delete removes nothing more.
    EliminaConvertidos(destino, staging, QStringLiteral("movcliente"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 2);
    // Its line and its document (the line is recorded by the row it wrote).
    EXPECT_EQ(Conta(destino, QStringLiteral("RegistosConvertidos"), QStringLiteral("Seccao='MOVPRODUTO_GUIAS'")), 2);
}

// A new staging copy starts every row at "N" and may lack a table: the target
// rows of the earlier run are still found and removed.
TEST_F(RegistosConvertidosTeste, EliminaDepoisDeNovaCopiaDoStaging)
{
    {
        SeccaoConversao seccao(destino, staging, QStringLiteral("MOVCLIENTE"));
        ConverteDocumento(1, 2);
    }
    staging.Executa(QStringLiteral("drop table ZDPR03"));
    staging.Executa(QStringLiteral("update ZDCL03 set Convertido='N'"));

    EliminaConvertidos(destino, staging, QStringLiteral("MOVCLIENTE"));

    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 0);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 0);
    EXPECT_EQ(Convertidos(QStringLiteral("ZDCL03")), QStringLiteral("NNN"));
}

// A document that fails half way leaves nothing: not its header, not the
// lines written so far, not their marks nor their records.
TEST_F(RegistosConvertidosTeste, UnidadeNaoConfirmadaNadaDeixa)
{
    SeccaoConversao seccao(destino, staging, QStringLiteral("MOVCLIENTE"));
    ConverteDocumento(1, 1);
    try {
        UnidadeConversao unidade(destino, &staging);
        OrigemConversao origem(QStringLiteral("ZDCL03"), 2);
        Escreve(QStringLiteral("MovCliente"), QStringLiteral("FAC"));
        MarcaConvertido(staging, QStringLiteral("ZDCL03"), 2);
        {
            UnidadeConversao interior(destino, &staging); // inside a unit: part of it
            OrigemConversao origemLinha(QStringLiteral("ZDPR03"), 2);
            Escreve(QStringLiteral("MovProduto"), QStringLiteral("FAC"));
            MarcaConvertido(staging, QStringLiteral("ZDPR03"), 2);
            interior.Confirma();
        }
        destino.Executa(QStringLiteral("insert into TabelaQueNaoExiste (x) values (1)"));
        unidade.Confirma();
        FAIL() << "the statement should have failed";
    } catch (const ErroBD &) {
    }
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 1);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 2);
    EXPECT_EQ(Convertidos(QStringLiteral("ZDCL03")), QStringLiteral("SNN"));
    EXPECT_EQ(Convertidos(QStringLiteral("ZDPR03")), QStringLiteral("SNN"));
    // The first document's header and two line rows.
    EXPECT_EQ(Conta(destino, QStringLiteral("RegistosConvertidos")), 3);

    // The connections are usable again and the document converts whole.
    ConverteDocumento(2, 2);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), 2);
    EXPECT_EQ(Convertidos(QStringLiteral("ZDCL03")), QStringLiteral("SSN"));
}

// The marks follow the record: a row recorded but not marked (a crash
// between the target's commit and the staging's) is marked; a row marked but
// no longer recorded (a crash inside the delete option) is set back.
TEST_F(RegistosConvertidosTeste, MarcasAcertadasPeloRegisto)
{
    {
        SeccaoConversao seccao(destino, staging, QStringLiteral("MOVCLIENTE"));
        ConverteDocumento(1, 1);
        ConverteDocumento(2, 2);
    }
    staging.Executa(QStringLiteral("update ZDCL03 set Convertido='N' where NumRegisto=1"));
    staging.Executa(QStringLiteral("update ZDCL03 set Convertido='S' where NumRegisto=3"));
    staging.Executa(QStringLiteral("update ZDPR03 set Convertido='N'"));
    staging.ConfirmaGrupo();

    AcertaMarcas(destino, staging, {QStringLiteral("ZdCl03"), QStringLiteral("ZdPr03")});

    EXPECT_EQ(Convertidos(QStringLiteral("ZDCL03")), QStringLiteral("SSN"));
    EXPECT_EQ(Convertidos(QStringLiteral("ZDPR03")), QStringLiteral("SSN"));
}

// A new copy of the files: every staging row is "N" again under a new identity.
void NovaCopia(Ligacao &staging)
{
    RegistaNovaCopia(staging);
    MarcaCopiaCompleta(staging);
    staging.Executa(QStringLiteral("update ZDCL03 set Convertido='N'"));
    staging.Executa(QStringLiteral("update ZDPR03 set Convertido='N'"));
    staging.ConfirmaGrupo();
}

// After a new staging copy a section converts nothing, and deletes nothing,
// while a row before it in the table list holds records of the earlier copy
// on the staging tables it reads, with the delete option or without; its own
// records bar it without the delete option only; a later row's records are
// named, for a run with the delete option too. Outside a run, a refusal is
// said at once, naming the rows as the list shows them.
TEST_F(RegistosConvertidosTeste, RegistosDeOutraCopia)
{
    const QString clientes = QStringLiteral("Movimentos de Clientes/Produtos");
    const QString inconsistencias = QStringLiteral("Movimentos de Produtos não Convertidos (Inconsist.)");
    janela.tabelas = {{clientes, QStringLiteral("MovCliente"), true}, {inconsistencias, QStringLiteral("MovProduto_Inconsistencia"), true}};
    const QStringList tabelas{QStringLiteral("ZdCl03"), QStringLiteral("ZdPr03")};
    {
        SeccaoConversao seccao(destino, staging, QStringLiteral("MOVCLIENTE"));
        ASSERT_TRUE(IniciaSeccao(false, tabelas));
        ConverteDocumento(1, 1);
        SeccaoConcluida();
    }
    {
        SeccaoConversao seccao(destino, staging, QStringLiteral("MOVPRODUTO_INCONSISTENCIA"));
        ASSERT_TRUE(IniciaSeccao(false, tabelas));
        UnidadeConversao unidade(destino, &staging);
        OrigemConversao origem(QStringLiteral("ZDPR03"), 3);
        Escreve(QStringLiteral("MovProduto"), QStringLiteral("AE+"));
        MarcaConvertido(staging, QStringLiteral("ZDPR03"), 3);
        unidade.Confirma();
        SeccaoConcluida();
    }
    NovaCopia(staging);

    const struct {
        const char *nome, *seccao;
        bool eliminar, converte;
        QStringList nomeadas; // the earlier rows the refusal names
        int movCliente, movProduto;
        QString pedida; // the later row named for the delete option
    } casos[] = {
        {"uma linha anterior com registos da outra cópia, sem eliminar", "MOVPRODUTO_INCONSISTENCIA", false, false,
         {clientes}, 1, 3, {}},
        {"uma linha anterior com registos da outra cópia, com eliminar: nada eliminado", "MOVPRODUTO_INCONSISTENCIA",
         true, false, {clientes}, 1, 3, {}},
        {"fora da lista: depois de todas as linhas", "ENCOMENDASFOR", true, false, {clientes, inconsistencias}, 1, 3, {}},
        {"a própria sem eliminar", "MOVCLIENTE", false, false, {}, 1, 3, {}},
        {"a própria com eliminar, a seguinte pedida", "MOVCLIENTE", true, true, {}, 0, 1, inconsistencias},
        {"a seguinte sem eliminar", "MOVPRODUTO_INCONSISTENCIA", false, false, {}, 0, 1, {}},
        {"a seguinte com eliminar", "MOVPRODUTO_INCONSISTENCIA", true, true, {}, 0, 0, {}},
        {"depois de eliminar, sem eliminar", "MOVCLIENTE", false, true, {}, 0, 0, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        janela.mensagens.clear();
        janela.relatorio.clear();
        SeccaoConversao seccao(destino, staging, QString::fromUtf8(c.seccao));
        EXPECT_EQ(IniciaSeccao(c.eliminar, tabelas), c.converte);
        EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), c.movCliente);
        EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), c.movProduto);
        const QStringList pedidas = janela.LinhasRelatorio().filter(QStringLiteral("Converter de Novo-> "));
        if (c.pedida.isEmpty()) {
            EXPECT_TRUE(pedidas.isEmpty()) << pedidas.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(pedidas.size(), 1);
            EXPECT_TRUE(pedidas[0].startsWith(QStringLiteral("Converter de Novo-> ") + c.pedida + QStringLiteral(": ")))
                << pedidas[0].toStdString();
        }
        if (c.converte) {
            EXPECT_TRUE(janela.mensagens.empty());
            // It converts to its end: after its delete, the rows below it wait for that.
            SeccaoConcluida();
            continue;
        }
        // As the list shows it; a section the list lacks by its key.
        const QString chave = QString::fromUtf8(c.seccao);
        const QString linha = chave == QLatin1String("MOVCLIENTE")                  ? clientes
                              : chave == QLatin1String("MOVPRODUTO_INCONSISTENCIA") ? inconsistencias
                                                                                    : chave;
        ASSERT_EQ(janela.mensagens.size(), 1u);
        const QString &texto = janela.mensagens[0].texto;
        EXPECT_TRUE(texto.startsWith(QStringLiteral("Linha não convertida: ") + linha + QStringLiteral("\nOs ficheiros DBF foram "
                                                                                                     "copiados de novo")))
            << texto.toStdString();
        for (const QString &l : {clientes, inconsistencias})
            EXPECT_EQ(texto.contains(QStringLiteral("\n  ") + l + QLatin1Char('\n')), c.nomeadas.contains(l)) << texto.toStdString();
        // The option named once, apart from the rows.
        EXPECT_LE(texto.count(QStringLiteral("\"Eliminar os registos existentes na tabela destino\"")), 1) << texto.toStdString();
        const QStringList recusas = janela.LinhasRelatorio().filter(QStringLiteral("Não Convertido-> "));
        ASSERT_EQ(recusas.size(), 1);
        EXPECT_EQ(recusas[0], QStringLiteral("Não Convertido-> ") + linha + QStringLiteral(": ") + texto.section(QLatin1Char('\n'), 1));
    }
    EXPECT_EQ(Convertidos(QStringLiteral("ZDCL03")), QStringLiteral("NNN"));
}

// A section that steps a movement type's series records where it stood
// before the section first stepped it; its delete puts the series back there,
// or to the highest number still in use for the type, never lower. The record
// survives any number of deletes, and goes with a unit rolled back.
TEST_F(RegistosConvertidosTeste, EliminarRepoeASerie)
{
    Insere(destino, QStringLiteral("TabTipoMov"), {QStringLiteral("Codigo"), QStringLiteral("UltNumero")},
           {QStringLiteral("F01"), QStringLiteral("00000005")});
    int origem = 0;
    auto documento = [&](const char *seccao, const char *numero, bool falha) {
        SeccaoConversao s(destino, staging, QString::fromUtf8(seccao));
        try {
            UnidadeConversao unidade(destino, &staging);
            OrigemConversao o(QStringLiteral("ZDFR03"), ++origem);
            const int64_t n = destino
                                  .InsereDevolveIdentidade(QStringLiteral("insert into MovFornece (Tipo, Numero) values (?, ?)"),
                                                           {QStringLiteral("F01"), QString::fromUtf8(numero)})
                                  .toLongLong();
            RegistaDestino(QStringLiteral("MovFornece"), n);
            AvancaSerie(destino, QStringLiteral("F01"), QString::fromUtf8(numero), QStringLiteral("2014-01-01"));
            if (falha)
                throw ErroBD(ErrosBD::Generico, QStringLiteral("falha"));
            unidade.Confirma();
        } catch (const ErroBD &) {
        }
    };
    const struct {
        const char *nome, *seccao, *accao, *numero, *ultNumero;
    } passos[] = {
        {"primeira conversão", "MOVFORNECE", "documento", "00000006", "00000006"},
        {"primeira conversão", "MOVFORNECE", "documento", "00000007", "00000007"},
        {"eliminar: onde estava antes", "MOVFORNECE", "elimina", "", "00000005"},
        {"de novo", "MOVFORNECE", "documento", "00000006", "00000006"},
        {"de novo", "MOVFORNECE", "documento", "00000007", "00000007"},
        {"uma linha seguinte", "ZDFR02", "documento", "00000008", "00000008"},
        {"eliminar: nunca abaixo de um número em uso", "MOVFORNECE", "elimina", "", "00000008"},
        {"um número maior do que a série", "", "longo", "123456789", "00000008"},
        {"eliminar a seguinte: onde estava antes da sua primeira conversão", "ZDFR02", "elimina", "", "00000007"},
        {"uma unidade anulada", "MOVCAIXA", "falha", "00000008", "00000007"},
        {"a unidade seguinte", "MOVCAIXA", "documento", "00000008", "00000008"},
        {"a seguinte, de novo", "MOVCAIXA", "documento", "00000009", "00000009"},
        {"eliminar: o registo da unidade anulada não ficou", "MOVCAIXA", "elimina", "", "00000007"},
    };
    for (const auto &p : passos) {
        SCOPED_TRACE(std::string(p.nome) + " " + p.seccao + " " + p.numero);
        const std::string accao = p.accao;
        if (accao == "documento" || accao == "falha")
            documento(p.seccao, p.numero, accao == "falha");
        else if (accao == "longo")
            Insere(destino, QStringLiteral("MovFornece"), {QStringLiteral("Tipo"), QStringLiteral("Numero")},
                   {QStringLiteral("F01"), QString::fromUtf8(p.numero)});
        else
            EliminaConvertidos(destino, staging, QString::fromUtf8(p.seccao));
        destino.ConfirmaGrupo();
        EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='F01'")).toString(),
                  QString::fromUtf8(p.ultNumero));
    }
}

// The staging copy is whole only once its last step marked it: until then no
// conversion row reads it. A staging database of an earlier version (no mark
// at all) is whole, unless it holds no table: a copy stopped before it had
// an identity.
TEST_F(RegistosConvertidosTeste, CopiaCompletaSoDepoisDaMarca)
{
    const struct {
        const char *nome;
        std::function<void()> prepara;
        bool completa;
    } casos[] = {
        {"sem identidade, de uma versão anterior", [] {}, true},
        {"copiando", [&] { RegistaNovaCopia(staging); }, false},
        {"copiada", [&] { MarcaCopiaCompleta(staging); }, true},
        {"copiando de novo", [&] { RegistaNovaCopia(staging); }, false},
        {"identidade de uma versão anterior",
         [&] {
             staging.Executa(QStringLiteral("drop table IdentidadeCopia"));
             CriaTabelaStaging(QStringLiteral("IdentidadeCopia\n  Copia varchar(38) notnull\n  DataCopia datetime\n"));
             Insere(staging, QStringLiteral("IdentidadeCopia"), {QStringLiteral("Copia")}, {QStringLiteral("{1}")});
         },
         true},
        {"base intermédia sem tabelas",
         [&] {
             for (const char *t : {"IdentidadeCopia", "ZDCL03", "ZDPR03"})
                 staging.Executa(QStringLiteral("drop table ") + QString::fromLatin1(t));
         },
         false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        staging.ConfirmaGrupo();
        janela.mensagens.clear();
        janela.relatorio.clear();
        EXPECT_EQ(CopiaCompleta(staging), c.completa);
        EXPECT_EQ(ExigeCopiaCompleta(staging, QStringLiteral("MovCliente")), c.completa);
        if (c.completa) {
            EXPECT_TRUE(janela.mensagens.empty());
            continue;
        }
        // Outside a run, said at once.
        ASSERT_EQ(janela.mensagens.size(), 1u);
        EXPECT_TRUE(janela.mensagens[0].texto.startsWith(QStringLiteral("Linha não convertida: MOVCLIENTE\nA cópia dos ficheiros DBF")))
            << janela.mensagens[0].texto.toStdString();
        EXPECT_EQ(janela.LinhasRelatorio().filter(QStringLiteral("Não Convertido-> MOVCLIENTE: A cópia")).size(), 1);
    }
}

// A record table of an earlier version (no staging copy named) gains the
// column, and its records are taken as made from the staging database that
// has no identity yet: a run without the delete option goes on.
TEST_F(RegistosConvertidosTeste, TabelaDeUmaVersaoAnterior)
{
    CriaTabela(destino, LeDefinicaoTabela(QStringLiteral(
                            "RegistosConvertidos\n  NumRegisto identity\n  Seccao varchar(40) notnull\n"
                            "  TabelaOrigem varchar(40) notnull\n  NumRegistoOrigem int notnull\n"
                            "  TabelaDestino varchar(40) notnull\n  NumRegistoDestino int notnull\n")));
    Insere(destino, QStringLiteral("RegistosConvertidos"),
           {QStringLiteral("Seccao"), QStringLiteral("TabelaOrigem"), QStringLiteral("NumRegistoOrigem"),
            QStringLiteral("TabelaDestino"), QStringLiteral("NumRegistoDestino")},
           {QStringLiteral("MOVCLIENTE"), QStringLiteral("ZDCL03"), 1, QString(), 0});

    SeccaoConversao seccao(destino, staging, QStringLiteral("MOVCLIENTE"));
    EXPECT_TRUE(IniciaSeccao(false, {QStringLiteral("ZdCl03")}));
    EXPECT_TRUE(janela.mensagens.empty());
    EXPECT_EQ(Conta(destino, QStringLiteral("RegistosConvertidos"), QStringLiteral("Copia is null")), 0);
    EXPECT_EQ(Convertidos(QStringLiteral("ZDCL03")), QStringLiteral("SNN"));
}

TEST_F(RegistosConvertidosTeste, ForaDeUmaSeccaoSoMarca)
{
    PreparaRegistosConvertidos(destino);
    ConverteDocumento(1, 1);
    EXPECT_EQ(Convertidos(QStringLiteral("ZDCL03")), QStringLiteral("SNN"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 2);
    EXPECT_EQ(Conta(destino, QStringLiteral("RegistosConvertidos")), 0);
}

} // namespace
