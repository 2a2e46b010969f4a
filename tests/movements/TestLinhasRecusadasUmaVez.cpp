// A line that cannot be posted (its product code longer than MovProduto's
// column, a value past the range of money) is tried once a run and named once
// in the report, however many rows its document has and whichever rows of
// the list meet it; it stays unconverted, and the next run tries it again.
// Refused by another document, it is still there for its own document's line
// test; posted by another, it is gone.
#include "ConversaoMovimentosTeste.h"

#include "exactlyonce/MemoriaExecucao.h"
#include "posting/LinhasTentadas.h"

#include <QDate>

#include <map>
#include <algorithm>
#include <vector>

namespace {

QString U(const char *texto)
{
    return QString::fromUtf8(texto);
}

const QString CodigoLongo = U("PRODUTO-DE-CODIGO-MAIS-LONGO-QUE-A-COLUNA");

struct CasoRecusadas {
    const char *nome;
    bool cliente;              // a client's invoice of the lines, posted by its own row first
    int anos;                  // the direct number given again each year
    int linhasPorAno;
    std::vector<int> recusadas; // the lines (from 0, in each year) that cannot be posted
    bool foraDoIntervalo;      // refused for an amount past money's range (the whole document)
    const char *linhasDaExecucao; // the rows of the list run, in one run, "," between them
    const char *num3 = "1";       // of a direct document's lines
};

void PrintTo(const CasoRecusadas &c, std::ostream *os)
{
    *os << c.nome;
}

class LinhasLongas : public ConversaoMovimentosTeste {
protected:
    void SetUp() override
    {
        ConversaoMovimentosTeste::SetUp();
        // Codes as wide as a company's files may make them.
        staging.Executa(U("drop table ZDPR03"));
        CriaZdPr03DaCopia(staging, 50);
        staging.ConfirmaGrupo();
        InsereTipoComChave(destino, U("RTV"), U("P1RTD"), U("ST"), U("NA"), U("E+"));
        InsereTipoComChave(destino, U("FAC"), U("C1FTD"), U("CL"), U("D+"), U("S-"));
        // The client's lines have a type as direct movements too, of no kind that row posts.
        InsereTipoComChave(destino, U("FTV"), U("P1FTD"), U("ST"), U("NA"), U("S-"));
        // The fixed type of a direct document of third number 9012.
        InsereTipoComChave(destino, U("TFC"), QString(), U("ST"), U("NA"), U("S+"));
        destino.ConfirmaGrupo();
    }

    // One run of the rows named, as the run of the list makes it.
    void Executa(const char *linhasDaExecucao)
    {
        MemoriaExecucao execucao;
        for (const QString &chave : U(linhasDaExecucao).split(QLatin1Char(',')))
            Converte(chave);
    }

    // The report's lines that name the line.
    int Nomeada(int32_t numRegisto) const
    {
        const QString linha = U("ZdPr03, NumRegisto %1)").arg(numRegisto);
        return static_cast<int>(LinhasRelatorio().filter(linha).size());
    }
};

class LinhasRecusadasUmaVez : public LinhasLongas, public ::testing::WithParamInterface<CasoRecusadas> {
protected:
    // The lines, year after year in turn; each refused line by its number.
    std::map<int32_t, bool> Insere(const CasoRecusadas &c)
    {
        std::map<int32_t, bool> linhas; // NumRegisto -> refused
        staging.IniciaTransaccao();
        if (c.cliente)
            InsereDocumentoCliente(staging, DocumentoCliente());
        for (int i = 0; i < c.linhasPorAno; ++i)
            for (int ano = 0; ano < c.anos; ++ano) {
                LinhaProduto l;
                if (c.cliente) {
                    l.clie = U("1");
                } else {
                    l.num1 = U("7");
                    l.num2 = U("RT");
                    l.num3 = U(c.num3);
                    l.data = QDate(2005 + ano, 1, 10).addDays(i * 7).toString(U("dd/MM/yyyy"));
                }
                const bool recusada = std::find(c.recusadas.begin(), c.recusadas.end(), i) != c.recusadas.end();
                if (recusada && c.foraDoIntervalo) {
                    l.puni = U("900000000000");
                    l.quan = U("10000");
                } else if (recusada) {
                    l.codi = CodigoLongo;
                }
                linhas[InsereLinhaProduto(staging, l)] = recusada;
            }
        staging.ConfirmaTransaccao();
        return linhas;
    }
};

TEST_P(LinhasRecusadasUmaVez, TentadaENomeadaUmaVezPorExecucao)
{
    const CasoRecusadas &c = GetParam();
    const std::map<int32_t, bool> linhas = Insere(c);
    int recusadas = 0;
    for (const auto &[n, recusada] : linhas)
        recusadas += recusada;

    for (int execucao = 0; execucao < 2; ++execucao) {
        SCOPED_TRACE(execucao);
        janela.relatorio.clear();
        const uint64_t antes = LinhasTentadas::Total();
        Executa(c.linhasDaExecucao);
        const uint64_t tentadas = LinhasTentadas::Total() - antes;

        if (c.foraDoIntervalo) {
            // The document undone and named by its first row, once; its later
            // rows do not try it again.
            EXPECT_LE(tentadas, linhas.size());
            EXPECT_EQ(LinhasRelatorio().filter(U("Registo não Convertido-> ")).size(), 1) << janela.relatorio.toStdString();
            EXPECT_EQ(Conta(staging, U("ZDPR03"), U("Convertido='S'")), 0);
            continue;
        }
        // The first run tries every line once; the next, the refused ones again, once.
        EXPECT_EQ(tentadas, static_cast<uint64_t>(execucao == 0 ? static_cast<int>(linhas.size()) : recusadas));
        for (const auto &[n, recusada] : linhas) {
            EXPECT_EQ(Convertido(U("ZDPR03"), n), recusada ? U("N") : U("S")) << n;
            EXPECT_EQ(Nomeada(n), recusada ? 1 : 0) << n << "\n" << janela.relatorio.toStdString();
        }
    }
}

const CasoRecusadas Casos[] = {
    {"DocumentoDirectoDeMuitasLinhas", false, 1, 30, {4, 16, 25}, false, "MovProduto"},
    {"NumeroDirectoEmQuatroAnos", false, 4, 12, {0, 7}, false, "MovProduto"},
    {"ValorForaDoIntervaloNumDocumentoDirecto", false, 1, 12, {5}, true, "MovProduto"},
    // Two calls of one row (its third number's, then its second's) meet the line.
    {"DirectoDeTerceiroNumero9012", false, 1, 8, {3}, false, "MovProduto", "9012"},
    // The leftover row, later in the same run, leaves them too.
    {"FacturaDeClienteEAcertosNaMesmaExecucao", true, 1, 10, {2, 8}, false,
     "MovCliente,MovProduto,MovProduto_Inconsistencia"},
};

INSTANTIATE_TEST_SUITE_P(Casos, LinhasRecusadasUmaVez, ::testing::ValuesIn(Casos),
                         [](const ::testing::TestParamInfo<CasoRecusadas> &i) { return std::string(i.param.nome); });

// A client document without a kind (blank Num2) takes its number's lines of
// every kind: here the last line of the source, of kind FT, before the
// invoice of that kind, dated a year later, comes to it. The invoice's line
// test then finds the line refused still there (its type moves to the lines'
// module), and the line posted gone (its type stays as it was).
struct CasoOutraEspecie {
    const char *nome;
    bool recusada;
    const char *modulo; // the invoice type's, after the run
};

void PrintTo(const CasoOutraEspecie &c, std::ostream *os)
{
    *os << c.nome;
}

class LinhaDeOutraEspecie : public LinhasLongas, public ::testing::WithParamInterface<CasoOutraEspecie> {};

TEST_P(LinhaDeOutraEspecie, OTesteDaFacturaVeOQueFicou)
{
    const CasoOutraEspecie &c = GetParam();
    InsereTipoComChave(destino, U("FAB"), U("C1D"), U("CL"), U("D+"), U("S-"));
    destino.ConfirmaGrupo();
    DocumentoCliente semEspecie;
    semEspecie.num1 = U("40");
    semEspecie.num2 = QString();
    InsereDocumentoCliente(staging, semEspecie);
    DocumentoCliente factura;
    factura.num1 = U("40");
    factura.data = U("15/03/2006");
    InsereDocumentoCliente(staging, factura);
    auto linha = [](const DocumentoCliente &d) {
        LinhaProduto l;
        l.clie = d.codi;
        l.num1 = d.num1;
        l.num2 = d.num2;
        l.data = d.data;
        return l;
    };
    InsereLinhaProduto(staging, linha(semEspecie));
    LinhaProduto daFactura = linha(factura);
    if (c.recusada)
        daFactura.codi = CodigoLongo;
    const int32_t ultima = InsereLinhaProduto(staging, daFactura);

    Executa("MovCliente");

    EXPECT_EQ(Valor(destino, U("select Modulo from TabTipoMov where Codigo='FAB'")).toString(), U("FC"));
    EXPECT_EQ(Valor(destino, U("select Modulo from TabTipoMov where Codigo='FAC'")).toString(), U(c.modulo));
    EXPECT_EQ(Conta(destino, U("MovProduto"), U("Tipo='FAC'")), 0);
    EXPECT_EQ(Convertido(U("ZDPR03"), ultima), c.recusada ? U("N") : U("S"));
    EXPECT_EQ(Nomeada(ultima), c.recusada ? 1 : 0) << janela.relatorio.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casos, LinhaDeOutraEspecie,
                         ::testing::Values(CasoOutraEspecie{"Recusada", true, "FC"},
                                           CasoOutraEspecie{"Lancada", false, "CL"}),
                         [](const ::testing::TestParamInfo<CasoOutraEspecie> &i) { return std::string(i.param.nome); });

} // namespace
