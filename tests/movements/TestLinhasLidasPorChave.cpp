#include "ConversaoMovimentosTeste.h"

#include "db/LinhasLidas.h"
#include "movements/LinhasPorConverter.h"

#include <QDate>

namespace {

// A key whose lines spread over four years and many documents costs reads in
// proportion to its lines: rows fetched are counted, not timed. A document
// that read its key's lines again (all years, all documents) fetches their
// square.
struct CasoChave {
    const char *nome;
    const char *chaveTabela;  // the table-list key converted
    int documentosPorAno;     // client documents of the key in each year; 0: a direct movement
    const char *num1;
    int linhasPorAno;
    int convertidas;          // lines the conversion posts
    int porLeitura;           // lines the line index reads at a time; 0: as the program reads them
};

void PrintTo(const CasoChave &c, std::ostream *os)
{
    *os << c.nome;
}

class LinhasLidasPorChave : public ConversaoMovimentosTeste, public ::testing::WithParamInterface<CasoChave> {
protected:
    static constexpr int Anos = 4;

    void SetUp() override
    {
        ConversaoMovimentosTeste::SetUp();
        InsereTipoComChave(destino, QStringLiteral("RTV"), QStringLiteral("P1RTD"), QStringLiteral("ST"),
                           QStringLiteral("NA"), QStringLiteral("E+"));
        InsereTipoComChave(destino, QStringLiteral("FAC"), QStringLiteral("C1FTD"), QStringLiteral("CL"),
                           QStringLiteral("D+"), QStringLiteral("S-"));
    }

    static QString Data(int ano, int dia)
    {
        return QDate(2005 + ano, 1, 1).addDays(dia % 360).toString(QStringLiteral("dd/MM/yyyy"));
    }

    // The lines inserted year after year in turn, so that no year's lines
    // stand together in the table.
    void InsereChave(const CasoChave &c)
    {
        staging.IniciaTransaccao();
        for (int ano = 0; ano < Anos; ++ano)
            for (int d = 0; d < c.documentosPorAno; ++d) {
                DocumentoCliente doc;
                doc.num1 = QString::fromLatin1(c.num1);
                doc.data = Data(ano, d * 360 / c.documentosPorAno);
                InsereDocumentoCliente(staging, doc);
            }
        for (int i = 0; i < c.linhasPorAno; ++i)
            for (int ano = 0; ano < Anos; ++ano) {
                LinhaProduto l;
                l.num1 = QString::fromLatin1(c.num1);
                if (c.documentosPorAno == 0) {
                    l.num2 = QStringLiteral("RT");
                } else {
                    l.clie = QStringLiteral("1");
                    // Each line on its document's day.
                    const int d = i * c.documentosPorAno / c.linhasPorAno;
                    l.data = Data(ano, d * 360 / c.documentosPorAno);
                }
                if (c.documentosPorAno == 0)
                    l.data = Data(ano, i);
                l.codi = i % 2 ? QStringLiteral("P1") : QStringLiteral("P2");
                InsereLinhaProduto(staging, l);
            }
        staging.ConfirmaTransaccao();
    }
};

TEST_P(LinhasLidasPorChave, LinhasLidasEmProporcaoDasLinhas)
{
    const CasoChave &c = GetParam();
    InsereChave(c);
    const int linhas = Anos * c.linhasPorAno;

    // A read that went round for ever stops at the bound below, and fails.
    struct Repoe {
        int porLeitura = LinhasPorConverter::porLeitura;
        ~Repoe()
        {
            LinhasPorConverter::porLeitura = porLeitura;
            LinhasLidas::limite = UINT64_MAX;
        }
    } repoe;
    if (c.porLeitura > 0)
        LinhasPorConverter::porLeitura = c.porLeitura;
    const uint64_t antes = LinhasLidas::Total();
    LinhasLidas::limite = antes + 8u * static_cast<uint64_t>(linhas);
    Converte(QString::fromLatin1(c.chaveTabela));
    const uint64_t lidas = LinhasLidas::Total() - antes;

    EXPECT_EQ(Conta(staging, QStringLiteral("ZDPR03"), QStringLiteral("Convertido='S'")), c.convertidas);
    // Each line: its row of the source order, its read by the frame or its
    // key's index, its read to be posted, its product.
    EXPECT_LE(lidas, 8u * static_cast<uint64_t>(linhas)) << lidas << " rows for " << linhas << " lines";
}

// A direct number reused each year; one client number reused each year; one
// client's documents all without a number (one a year converts, the others
// are repeated and keep their lines); the first two again with the section's
// lines read a few hundred at a time, the last read full.
const CasoChave Casos[] = {
    {"DirectoNumQuatroAnos", "MovProduto", 0, "1", 500, 2000, 0},
    {"ClienteNumQuatroAnos", "MovCliente", 1, "7", 500, 2000, 0},
    {"ClienteSemNumero", "MovCliente", 50, "", 500, 40, 0},
    {"DirectoEmVariasLeituras", "MovProduto", 0, "1", 500, 2000, 300},
    {"ClienteEmLeiturasCheias", "MovCliente", 1, "7", 500, 2000, 250},
};

INSTANTIATE_TEST_SUITE_P(Chaves, LinhasLidasPorChave, ::testing::ValuesIn(Casos),
                         [](const ::testing::TestParamInfo<CasoChave> &i) { return std::string(i.param.nome); });

} // namespace
