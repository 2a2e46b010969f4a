// After a new copy of changed files a staging row's number names another
// source row: the marks a section mends before it reads follow the records of
// the current copy alone, or a line of the new copy that an older record holds
// is taken as converted and never posted.
#include "db/Ligacao.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "support/ServidorTeste.h"

namespace {

class MarcasDaCopiaTeste : public ServidorTeste {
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
        janela.tabelas = {{QStringLiteral("Movimentos de Clientes/Produtos"), QStringLiteral("MovCliente"), true},
                          {QStringLiteral("Movimentos de Produtos não Convertidos (Inconsist.)"),
                           QStringLiteral("MovProduto_Inconsistencia"), true}};
    }

    // A section's start, then its staging rows converted (a document with its
    // line, or a line alone: doc 0), then its end.
    void Converte(const QString &seccao, bool eliminar, int doc, int linha)
    {
        SeccaoConversao s(destino, staging, seccao);
        ASSERT_TRUE(IniciaSeccao(eliminar, Tabelas));
        marcasAoIniciar = Convertidos(QStringLiteral("ZDCL03")) + QLatin1Char(' ') + Convertidos(QStringLiteral("ZDPR03"));
        if (linha == 0) {
            SeccaoConcluida();
            return;
        }
        UnidadeConversao unidade(destino, &staging);
        if (doc != 0) {
            OrigemConversao origem(QStringLiteral("ZDCL03"), doc);
            Escreve(QStringLiteral("MovCliente"));
            MarcaConvertido(staging, QStringLiteral("ZDCL03"), doc);
        }
        OrigemConversao origem(QStringLiteral("ZDPR03"), linha);
        Escreve(QStringLiteral("MovProduto"));
        MarcaConvertido(staging, QStringLiteral("ZDPR03"), linha);
        unidade.Confirma();
        SeccaoConcluida();
        destino.ConfirmaGrupo();
        staging.ConfirmaGrupo();
    }
    void Escreve(const QString &tabela)
    {
        RegistaDestino(tabela, destino
                                   .InsereDevolveIdentidade(QStringLiteral("insert into ") + tabela
                                                                + QStringLiteral(" (Tipo) values ('FAC')"))
                                   .toLongLong());
    }
    QString Convertidos(const QString &tabela)
    {
        return LinhasConsulta(staging, QStringLiteral("select Convertido from %1 order by NumRegisto").arg(tabela)).join(QString());
    }

    const QStringList Tabelas{QStringLiteral("ZdCl03"), QStringLiteral("ZdPr03")};
    QString marcasAoIniciar;
};

TEST_F(MarcasDaCopiaTeste, SoOsRegistosDaCopiaActualMarcam)
{
    // The earlier copy: the clients' row took document 1 with line 1, the
    // leftover row line 3.
    Converte(QStringLiteral("MOVCLIENTE"), false, 1, 1);
    Converte(QStringLiteral("MOVPRODUTO_INCONSISTENCIA"), false, 0, 3);
    RegistaNovaCopia(staging);
    MarcaCopiaCompleta(staging);
    staging.Executa(QStringLiteral("update ZDCL03 set Convertido='N'"));
    staging.Executa(QStringLiteral("update ZDPR03 set Convertido='N'"));
    staging.ConfirmaGrupo();

    const struct {
        const char *nome;
        bool eliminar;
        int doc, linha;     // what the row then converts of the new copy, its marks lost
        const char *marcas; // ZDCL03 and ZDPR03 as the row starts
    } passos[] = {
        {"the clients' row with the delete option", true, 2, 2, "NNN NNN"},
        {"the clients' row again, the marks of its last unit lost", false, 0, 0, "NSN NSN"},
    };
    for (const auto &p : passos) {
        SCOPED_TRACE(p.nome);
        Converte(QStringLiteral("MOVCLIENTE"), p.eliminar, p.doc, p.linha);
        EXPECT_EQ(marcasAoIniciar.toStdString(), p.marcas);
        // A crash between the target's commit and the staging's.
        staging.Executa(QStringLiteral("update ZDCL03 set Convertido='N'"));
        staging.Executa(QStringLiteral("update ZDPR03 set Convertido='N'"));
        staging.ConfirmaGrupo();
    }
}

} // namespace
