#include "db/ErroBD.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "posting/RegistosConvertidos.h"
#include "support/ServidorTeste.h"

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

// A section started without the delete option on a new staging copy converts
// nothing and says why; with the delete option it removes what the earlier
// copy's rows wrote and goes on.
TEST_F(RegistosConvertidosTeste, RegistosDeOutraCopia)
{
    {
        SeccaoConversao seccao(destino, staging, QStringLiteral("MOVCLIENTE"));
        ASSERT_TRUE(IniciaSeccao(false, {QStringLiteral("ZdCl03"), QStringLiteral("ZdPr03")}));
        ConverteDocumento(1, 1);
    }
    RegistaNovaCopia(staging);
    staging.Executa(QStringLiteral("update ZDCL03 set Convertido='N'"));
    staging.Executa(QStringLiteral("update ZDPR03 set Convertido='N'"));
    staging.ConfirmaGrupo();

    const struct {
        const char *nome, *seccao;
        bool eliminar, converte;
        int movCliente;
    } casos[] = {
        // Another row reading the same lines would post them a second time.
        {"outra secção sobre as mesmas linhas", "MOVPRODUTO_INCONSISTENCIA", false, false, 1},
        {"a própria sem eliminar", "MOVCLIENTE", false, false, 1},
        {"a própria com eliminar", "MOVCLIENTE", true, true, 0},
        {"depois de eliminar, sem eliminar", "MOVCLIENTE", false, true, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        janela.mensagens.clear();
        janela.relatorio.clear();
        SeccaoConversao seccao(destino, staging, QString::fromUtf8(c.seccao));
        EXPECT_EQ(IniciaSeccao(c.eliminar, {QStringLiteral("ZdCl03"), QStringLiteral("ZdPr03")}), c.converte);
        EXPECT_EQ(Conta(destino, QStringLiteral("MovCliente")), c.movCliente);
        if (c.converte) {
            EXPECT_TRUE(janela.mensagens.empty());
        } else {
            ASSERT_EQ(janela.mensagens.size(), 1u);
            EXPECT_EQ(janela.mensagens[0].texto,
                      QStringLiteral("Os ficheiros DBF foram copiados de novo para a base de dados intermédia depois da "
                                     "conversão de MOVCLIENTE: %1 não foi convertida. Execute de novo essas linhas com a "
                                     "opção \"Eliminar os registos existentes na tabela destino\".")
                          .arg(QString::fromUtf8(c.seccao)));
            EXPECT_EQ(janela.LinhasRelatorio(), QStringList{QStringLiteral("Não Convertido-> ") + janela.mensagens[0].texto});
        }
    }
    EXPECT_EQ(Convertidos(QStringLiteral("ZDCL03")), QStringLiteral("NNN"));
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
