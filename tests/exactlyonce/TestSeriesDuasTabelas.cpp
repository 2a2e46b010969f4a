// A type's documents sit in more than one table (a client invoice's header in
// MovCliente, its lines in MovProduto): a delete sets the series back to the
// highest number in use in any of them, whichever table comes last, or to
// where it stood before the row when that is higher.
#include "db/Ligacao.h"
#include "exactlyonce/EliminaConvertidos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/AvancaSerie.h"
#include "support/ServidorTeste.h"

#include <vector>

namespace {

struct Documento {
    const char *numero;
    std::vector<const char *> tabelas; // the header's first, then its lines'
};

class SeriesDuasTabelasTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        CriaTabelaStaging(QStringLiteral("ZDMV03\n  NumRegisto identity\n  Convertido varchar(1)\n"));
        for (int i = 0; i < 8; ++i)
            Insere(staging, QStringLiteral("ZDMV03"), {QStringLiteral("Convertido")}, {QStringLiteral("N")});
    }

    void Escreve(const QString &tabela, const QString &tipo, const QString &numero, bool regista)
    {
        const int64_t n = destino
                              .InsereDevolveIdentidade(QStringLiteral("insert into ") + tabela
                                                           + QStringLiteral(" (Tipo, Numero, Ano) values (?, ?, '2014')"),
                                                       {tipo, numero})
                              .toLongLong();
        if (regista)
            RegistaDestino(tabela, n);
    }

    // Each document one staging row of the section, numbered by the series.
    void Converte(const QString &seccao, const QString &tipo, const std::vector<Documento> &documentos)
    {
        SeccaoConversao s(destino, staging, seccao);
        for (const Documento &d : documentos) {
            UnidadeConversao unidade(destino, &staging);
            OrigemConversao origem(QStringLiteral("ZDMV03"), ++origens);
            for (const char *t : d.tabelas)
                Escreve(QString::fromLatin1(t), tipo, QString::fromLatin1(d.numero), true);
            AvancaSerie(destino, tipo, QString::fromLatin1(d.numero), QStringLiteral("2014-01-01"));
            MarcaConvertido(staging, QStringLiteral("ZDMV03"), origens);
            unidade.Confirma();
        }
        destino.ConfirmaGrupo();
        staging.ConfirmaGrupo();
    }

    int origens = 0;
};

TEST_F(SeriesDuasTabelasTeste, EliminarNuncaPoeASerieAbaixoDeUmNumeroEmUso)
{
    const struct {
        const char *nome, *tipo, *serieAntes;
        std::vector<Documento> doTarget; // written in the target application, before any conversion
        std::vector<Documento> daLinha;  // the row run again with the delete option
        std::vector<Documento> deOutra;  // a row converted after it, kept
        const char *serieDepois;
    } casos[] = {
        {"another row's document without lines, above the lines still in use",
         "FAC",
         "00000005",
         {{"00000005", {"MovCliente", "MovProduto"}}},
         {{"00000006", {"MovCliente", "MovProduto"}}},
         {{"00000007", {"MovCliente"}}},
         "00000007"},
        {"a supplier's document without lines, above its lines still in use",
         "VFA",
         "00000002",
         {{"00000002", {"MovFornece", "MovProduto"}}},
         {{"00000003", {"MovFornece", "MovProduto"}}, {"00000004", {"MovFornece", "MovProduto"}}},
         {{"00000005", {"MovFornece"}}},
         "00000005"},
        {"where it stood before the row, above every number in use",
         "REC",
         "00000007",
         {{"00000003", {"MovCliente", "MovCaixa"}}, {"00000002", {"MovCliente", "MovCaixa"}}},
         {{"00000008", {"MovCliente", "MovCaixa"}}, {"00000009", {"MovCliente"}}},
         {},
         "00000007"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString tipo = QString::fromLatin1(c.tipo);
        Insere(destino, QStringLiteral("TabTipoMov"), {QStringLiteral("Codigo"), QStringLiteral("UltNumero")},
               {tipo, QString::fromLatin1(c.serieAntes)});
        for (const Documento &d : c.doTarget)
            for (const char *t : d.tabelas)
                Escreve(QString::fromLatin1(t), tipo, QString::fromLatin1(d.numero), false);
        const QString seccao = QStringLiteral("LINHA_") + tipo;
        Converte(seccao, tipo, c.daLinha);
        Converte(QStringLiteral("OUTRA_") + tipo, tipo, c.deOutra);

        EliminaConvertidos(destino, staging, seccao);

        // The next document of the type takes the number after this one.
        EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='%1'").arg(tipo))
                      .toString()
                      .toStdString(),
                  c.serieDepois);
    }
}

} // namespace
