#include "app/Comandos.h"
#include "common/Definicoes.h"
#include "db/Registos.h"
#include "master/ConverteTabela.h"
#include "support/ModeloInstalado.h"
#include "support/ServidorTeste.h"

#include <QDate>
#include <map>

// Readable values in the failure messages.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
static void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']'; }
static void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << (v.isNull() ? std::string("Null") : v.typeName() + std::string(":") + v.toString().toStdString());
}

namespace {

using Campos = std::map<QString, QVariant>;

// Clients, suppliers and other creditors converted from staging rows inserted
// directly, as the staging import leaves them.
class TesteTerceiros : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        const QString comuns = QStringLiteral(
            "  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(30)\n  Nome varchar(40)\n"
            "  Conh varchar(40)\n  TZona varchar(5)\n  Mora varchar(40)\n  Loca varchar(40)\n  NCon varchar(15)\n"
            "  Telf varchar(15)\n  Telm varchar(15)\n  TFax varchar(15)\n  TFPag varchar(3)\n  TPraz varchar(3)\n"
            "  Emai varchar(40)\n  Obse1 varchar(60)\n  Obse2 varchar(60)\n  Obse3 varchar(60)\n");
        CriaTabelaStaging(QStringLiteral("ZDCL01\n") + comuns
                          + QStringLiteral("  TVend varchar(5)\n  LCre money\n  Agra money\n  TDesc varchar(5)\n"));
        CriaTabelaStaging(QStringLiteral("ZDFR01\n") + comuns + QStringLiteral("  TIVA varchar(1)\n"));
        CriaTabelaStaging(QStringLiteral("ZDOC01\n") + comuns);
        CriaTabelaStaging(QStringLiteral("ZDTB04\n  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(3)\n"
                                         "  Descr varchar(30)\n  Dias money\n"));
        TamCodCliente = 0;
        TamCodFornece = 0;
    }

    static QString Origem(const QString &chave)
    {
        if (chave == QLatin1String("CLIENTES"))
            return QStringLiteral("ZDCL01");
        return chave == QLatin1String("FORNECE") ? QStringLiteral("ZDFR01") : QStringLiteral("ZDOC01");
    }
    static QString Destino(const QString &chave)
    {
        return chave == QLatin1String("CLIENTES") ? QStringLiteral("Clientes") : QStringLiteral("Fornece");
    }

    // One source row with a code and a name; other columns empty as the staging copy leaves them.
    void InsereOrigem(const QString &tabela, const QString &codi, const Campos &extra = {})
    {
        Campos c{{QStringLiteral("CONVERTIDO"), QStringLiteral("N")},
                 {QStringLiteral("Codi"), codi},
                 {QStringLiteral("Nome"), QStringLiteral("Nome ") + codi}};
        for (const char *col : {"Conh", "TZona", "Mora", "Loca", "NCon", "Telf", "Telm", "TFax", "TFPag", "TPraz",
                                "Emai", "Obse1", "Obse2", "Obse3"})
            c[QLatin1String(col)] = QStringLiteral("");
        if (tabela == QLatin1String("ZDCL01")) {
            c[QStringLiteral("TVend")] = QStringLiteral("");
            c[QStringLiteral("TDesc")] = QStringLiteral("");
            c[QStringLiteral("LCre")] = 0;
            c[QStringLiteral("Agra")] = 0;
        }
        for (const auto &[k, v] : extra)
            c[k] = v;
        QStringList colunas;
        QVariantList valores;
        for (const auto &[k, v] : c) {
            colunas << k;
            valores << v;
        }
        Insere(staging, tabela, colunas, valores);
    }

    static void Limpa(Ligacao &l, const QString &tabela)
    {
        l.Executa(QStringLiteral("delete from ") + tabela);
        l.ConfirmaGrupo();
    }

    void Converte(const QString &chave, int16_t eliminar = 0)
    {
        QString tabela = chave;
        ConverteTabela(tabela, eliminar);
    }

    QVariant Coluna(const QString &tabela, const QString &coluna, const QString &codigo)
    {
        Registos r;
        r.Abre(destino, QStringLiteral("select ") + coluna + QStringLiteral(" from ") + tabela + QStringLiteral(" where Codigo = ?"),
               Registos::Modo::Leitura, {codigo});
        return r.Fim() ? QVariant() : r.Valor(0);
    }

    QStringList Codigos(const QString &tabela)
    {
        QStringList r;
        Registos rs;
        rs.Abre(destino, QStringLiteral("select Codigo from ") + tabela + QStringLiteral(" order by Codigo"));
        for (; !rs.Fim(); rs.MoveSeguinte())
            r << rs.Valor(0).toString();
        return r;
    }

    // A supplier or other creditor already in Fornece before the run.
    void InsereFornece(const QString &codigo, const QString &grupo, const QString &descricao)
    {
        Insere(destino, QStringLiteral("Fornece"), {QStringLiteral("Codigo"), QStringLiteral("Grupo"), QStringLiteral("Descricao")},
               {codigo, grupo, descricao});
    }
};

struct CasoCodigo {
    int16_t largura;
    const char *codi;
    const char *codigo;
};

TEST_F(TesteTerceiros, CodigoDoClienteEnchidoComZerosAoAlgumaLargura)
{
    const CasoCodigo casos[] = {
        {10, "123", "0000000123"},
        {10, " 123 ", "0000000123"},
        {0, "123", "123"},
        {0, " 123 ", "123"},
        {10, "A'1", "0000000A´1"},
        {10, "", "0000000000"},
        {0, "", ""},
        {0, "\xc2\xa0", "\xc2\xa0"},       // only blanks are trimmed: a non-breaking space is a code
        {10, "\t7 ", "00000000\t7"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codi);
        Limpa(destino, QStringLiteral("Clientes"));
        Limpa(staging, QStringLiteral("ZDCL01"));
        TamCodCliente = c.largura;
        InsereOrigem(QStringLiteral("ZDCL01"), QString::fromUtf8(c.codi), {{QStringLiteral("Nome"), QStringLiteral("D'Ouro ")}});
        Converte(QStringLiteral("Clientes"));
        const QString codigo = QString::fromUtf8(c.codigo);
        EXPECT_EQ(Codigos(QStringLiteral("Clientes")), QStringList{codigo});
        EXPECT_EQ(Coluna(QStringLiteral("Clientes"), QStringLiteral("Descricao"), codigo).toString(), QStringLiteral("D´Ouro "));
        // the status line shows the code and, on the next line, the name as stored
        EXPECT_EQ(janela.estado, QStringLiteral("\r\nCLIENTES -> ") + codigo + QStringLiteral("\r\nD'Ouro "));
        EXPECT_TRUE(janela.relatorio.isEmpty());
    }
}

TEST_F(TesteTerceiros, CodigoLongoAlargaALarguraParaOsSeguintes)
{
    TamCodCliente = 10;
    InsereOrigem(QStringLiteral("ZDCL01"), QStringLiteral("123456789012"));
    InsereOrigem(QStringLiteral("ZDCL01"), QStringLiteral("5"));
    Converte(QStringLiteral("Clientes"));
    EXPECT_EQ(Codigos(QStringLiteral("Clientes")), (QStringList{QStringLiteral("000000000005"), QStringLiteral("123456789012")}));
    EXPECT_EQ(TamCodCliente, 12);

    // the suppliers' width is their own, and so is its raise
    TamCodFornece = 10;
    InsereOrigem(QStringLiteral("ZDFR01"), QStringLiteral("7"));
    InsereOrigem(QStringLiteral("ZDOC01"), QStringLiteral("123456789"));
    InsereOrigem(QStringLiteral("ZDOC01"), QStringLiteral("7"));
    Converte(QStringLiteral("Fornece"));
    Converte(QStringLiteral("ForneceOC"));
    EXPECT_EQ(Codigos(QStringLiteral("Fornece")),
              (QStringList{QStringLiteral("0000000007"), QStringLiteral("00000000OC7"), QStringLiteral("OC123456789")}));
    EXPECT_EQ(TamCodFornece, 11);
    EXPECT_EQ(TamCodCliente, 12);
}

// A code longer than the target's Codigo is named and its party left out,
// and no code after it is filled to its length; one that fits keeps the rule.
TEST_F(TesteTerceiros, CodigoMaiorQueAColunaNomeadoSemAlargar)
{
    struct Caso {
        const char *chave, *tabela;
        int16_t *largura;
        std::vector<const char *> codis;
        std::vector<const char *> codigos; // in the target, in order
        int16_t larguraDepois;
        std::vector<const char *> relatorio;
    };
    const Caso casos[] = {
        {"Clientes", "ZDCL01", &TamCodCliente, {"123456789012345678901", "5", "12345678901", "6"},
         {"00000000006", "0000000005", "12345678901"}, 11,
         {"Código com mais de 20 caracteres (Clientes.Codigo)-> 123456789012345678901 (ZdCl01, NumRegisto 1)"}},
        {"ForneceOC", "ZDOC01", &TamCodFornece, {"1234567890123456789", "7"}, {"0000000OC7"}, 10,
         {"Código com mais de 20 caracteres (Fornece.Codigo)-> OC1234567890123456789 (ZdOc01, NumRegisto 1)"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.chave);
        janela.relatorio.clear();
        TamCodCliente = TamCodFornece = 10;
        for (const char *codi : c.codis)
            InsereOrigem(QLatin1String(c.tabela), QLatin1String(codi));
        Converte(QLatin1String(c.chave));
        QStringList esperados, relatorio;
        for (const char *codigo : c.codigos)
            esperados << QLatin1String(codigo);
        for (const char *linha : c.relatorio)
            relatorio << QString::fromUtf8(linha);
        EXPECT_EQ(Codigos(Destino(QString::fromLatin1(c.chave).toUpper())), esperados);
        EXPECT_EQ(*c.largura, c.larguraDepois);
        EXPECT_EQ(janela.LinhasRelatorio().join(QLatin1Char('\n')).toStdString(), relatorio.join(QLatin1Char('\n')).toStdString());
    }
}

// Under a UTF-8 target collation Codigo holds 20 bytes: an accented code
// within its 20 characters but past its bytes is named as any code too long,
// and the codes after it are converted; one of exactly 20 bytes fits.
TEST_F(TesteTerceiros, CodigoAcentuadoMaiorQueAColunaEmBytes)
{
    ModeloInstalado modelo(ModeloSqlServer::Driver::Microsoft);
    modelo.DefinePaginaCodigo(NomeDestino(), 65001);
    TamCodCliente = 0;
    InsereOrigem(QStringLiteral("ZDCL01"), QStringLiteral("ÁÉÍÓÚáéíóú1"));
    InsereOrigem(QStringLiteral("ZDCL01"), QStringLiteral("ÁÉÍÓÚáéíóú"));
    InsereOrigem(QStringLiteral("ZDCL01"), QStringLiteral("5"));
    Converte(QStringLiteral("Clientes"));
    EXPECT_EQ(janela.TextosMensagens().join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(Codigos(QStringLiteral("Clientes")), (QStringList{QStringLiteral("5"), QStringLiteral("ÁÉÍÓÚáéíóú")}));
    EXPECT_EQ(janela.LinhasRelatorio().join(QLatin1Char('\n')).toStdString(),
              "Código com mais de 20 caracteres (Clientes.Codigo)-> ÁÉÍÓÚáéíóú1 (ZdCl01, NumRegisto 1)");
    EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(TesteTerceiros, OutrosCredoresComCodigoOCNoGrupo002)
{
    const CasoCodigo casos[] = {
        {10, "12", "000000OC12"},
        {10, "7", "0000000OC7"},
        {10, "", "00000000OC"},
        {10, "A'", "000000OCA´"},
        {0, "7", "OC7"},
        {0, "", "OC"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codi);
        Limpa(destino, QStringLiteral("Fornece"));
        Limpa(staging, QStringLiteral("ZDOC01"));
        TamCodFornece = c.largura;
        InsereOrigem(QStringLiteral("ZDOC01"), QString::fromUtf8(c.codi));
        Converte(QStringLiteral(" forneceoc "));
        const QString codigo = QString::fromUtf8(c.codigo);
        EXPECT_EQ(Codigos(QStringLiteral("Fornece")), QStringList{codigo});
        EXPECT_EQ(Coluna(QStringLiteral("Fornece"), QStringLiteral("Grupo"), codigo).toString(), QStringLiteral("002"));
        EXPECT_EQ(janela.estado, QStringLiteral("\r\nFORNECEOC -> ") + codigo + QStringLiteral("\r\nNome ") + QString::fromUtf8(c.codi));
    }
}

TEST_F(TesteTerceiros, OutroCredorColideComFornecedorOC)
{
    for (int16_t largura : {int16_t(0), int16_t(10)}) {
        SCOPED_TRACE(largura);
        Limpa(destino, QStringLiteral("Fornece"));
        Limpa(staging, QStringLiteral("ZDFR01"));
        Limpa(staging, QStringLiteral("ZDOC01"));
        janela.relatorio.clear();
        TamCodFornece = largura;
        InsereOrigem(QStringLiteral("ZDFR01"), QStringLiteral("OC12"), {{QStringLiteral("Nome"), QStringLiteral("Fornecedor")}});
        InsereOrigem(QStringLiteral("ZDOC01"), QStringLiteral("12"), {{QStringLiteral("Nome"), QStringLiteral("Credor")}});
        Converte(QStringLiteral("Fornece"));
        Converte(QStringLiteral("ForneceOC"));
        const QString codigo = largura ? QStringLiteral("000000OC12") : QStringLiteral("OC12");
        EXPECT_EQ(Codigos(QStringLiteral("Fornece")), QStringList{codigo});
        EXPECT_EQ(Coluna(QStringLiteral("Fornece"), QStringLiteral("Descricao"), codigo).toString(), QStringLiteral("Fornecedor"));
        EXPECT_EQ(Coluna(QStringLiteral("Fornece"), QStringLiteral("Grupo"), codigo).toString(), QStringLiteral("001"));
        EXPECT_EQ(janela.LinhasRelatorio(), QStringList{QStringLiteral("Fornecedor OC Repetido -> ") + codigo});
    }
}

struct CasoRepetido {
    const char *chave;
    int16_t largura;
    std::vector<const char *> codis;
    std::vector<const char *> codigos;
    std::vector<const char *> relatorio; // newest line first
};

TEST_F(TesteTerceiros, CodigoRepetidoRelatadoUmaVezPorRepeticao)
{
    const CasoRepetido casos[] = {
        {"CLIENTES", 10, {"12", "012", "5", " 12"}, {"0000000005", "0000000012"},
         {"Cliente Repetido -> 0000000012", "Cliente Repetido -> 0000000012"}},
        {"CLIENTES", 0, {"", "", ""}, {""}, {"Cliente Repetido -> ", "Cliente Repetido -> "}},
        {"FORNECE", 10, {"12", "012"}, {"0000000012"}, {"Fornecedor Repetido -> 0000000012"}},
        {"FORNECE", 0, {"", "x", ""}, {"", "x"}, {"Fornecedor Repetido -> "}},
        {"FORNECEOC", 10, {"3", "03", "003"}, {"0000000OC3", "000000OC03", "00000OC003"}, {}},
        {"FORNECEOC", 0, {"3", "3"}, {"OC3"}, {"Fornecedor OC Repetido -> OC3"}},
    };
    for (const auto &c : casos) {
        const QString chave = QString::fromUtf8(c.chave);
        SCOPED_TRACE((chave + QStringLiteral(" ") + QString::number(c.largura)).toStdString());
        Limpa(destino, Destino(chave));
        Limpa(staging, Origem(chave));
        janela.relatorio.clear();
        TamCodCliente = TamCodFornece = c.largura;
        for (const char *codi : c.codis)
            InsereOrigem(Origem(chave), QString::fromUtf8(codi));
        Converte(chave);
        QStringList codigos, relatorio;
        for (const char *s : c.codigos)
            codigos << QString::fromUtf8(s);
        for (const char *s : c.relatorio)
            relatorio << QString::fromUtf8(s);
        EXPECT_EQ(Codigos(Destino(chave)), codigos);
        EXPECT_EQ(janela.LinhasRelatorio(), relatorio);
        // the first occurrence is the one written
        if (!codigos.isEmpty() && c.codis.size() > 1 && QString::fromUtf8(c.codis[0]).trimmed() == QString::fromUtf8(c.codis[1]).trimmed()) {
            EXPECT_EQ(Coluna(Destino(chave), QStringLiteral("Descricao"), codigos.first()).toString(),
                      QStringLiteral("Nome ") + QString::fromUtf8(c.codis[0]));
        }
    }
}

TEST_F(TesteTerceiros, RegistoExistenteFicaIntocado)
{
    Insere(destino, QStringLiteral("Clientes"), {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Morada")},
           {QStringLiteral("7"), QStringLiteral("Antigo"), QStringLiteral("Rua Velha")});
    InsereOrigem(QStringLiteral("ZDCL01"), QStringLiteral("7"), {{QStringLiteral("Mora"), QStringLiteral("Rua Nova")}});
    Converte(QStringLiteral("Clientes"));
    EXPECT_EQ(Coluna(QStringLiteral("Clientes"), QStringLiteral("Descricao"), QStringLiteral("7")).toString(), QStringLiteral("Antigo"));
    EXPECT_EQ(Coluna(QStringLiteral("Clientes"), QStringLiteral("Morada"), QStringLiteral("7")).toString(), QStringLiteral("Rua Velha"));
    EXPECT_TRUE(Coluna(QStringLiteral("Clientes"), QStringLiteral("Situacao"), QStringLiteral("7")).isNull());
    EXPECT_EQ(janela.LinhasRelatorio(), QStringList{QStringLiteral("Cliente Repetido -> 7")});

    // with Eliminar the old row goes first, so the code is new again
    janela.relatorio.clear();
    Converte(QStringLiteral("Clientes"), 1);
    EXPECT_EQ(Coluna(QStringLiteral("Clientes"), QStringLiteral("Morada"), QStringLiteral("7")).toString(), QStringLiteral("Rua Nova"));
    EXPECT_TRUE(janela.relatorio.isEmpty());
    EXPECT_TRUE(janela.estados.contains(QStringLiteral("\r\nEliminando Registos na Tabela CLIENTES...")));
}

TEST_F(TesteTerceiros, EliminarDosFornecedoresLevaOsOutrosCredores)
{
    InsereFornece(QStringLiteral("F1"), QStringLiteral("001"), QStringLiteral("Velho"));
    InsereFornece(QStringLiteral("OC9"), QStringLiteral("002"), QStringLiteral("Credor velho"));
    InsereOrigem(QStringLiteral("ZDFR01"), QStringLiteral("F2"));
    Converte(QStringLiteral("Fornece"), 1);
    EXPECT_EQ(Codigos(QStringLiteral("Fornece")), QStringList{QStringLiteral("F2")});
    EXPECT_TRUE(janela.estados.contains(QStringLiteral("\r\nEliminando Registos na Tabela FORNECE...")));
}

TEST_F(TesteTerceiros, EliminarDosOutrosCredoresNaoApagaNada)
{
    InsereFornece(QStringLiteral("F1"), QStringLiteral("001"), QStringLiteral("Fornecedor"));
    InsereFornece(QStringLiteral("OC9"), QStringLiteral("002"), QStringLiteral("Credor velho"));
    InsereOrigem(QStringLiteral("ZDOC01"), QStringLiteral("9"));
    InsereOrigem(QStringLiteral("ZDOC01"), QStringLiteral("8"));
    Converte(QStringLiteral("ForneceOC"), 1);
    EXPECT_EQ(Codigos(QStringLiteral("Fornece")), (QStringList{QStringLiteral("F1"), QStringLiteral("OC8"), QStringLiteral("OC9")}));
    EXPECT_EQ(Coluna(QStringLiteral("Fornece"), QStringLiteral("Descricao"), QStringLiteral("OC9")).toString(), QStringLiteral("Credor velho"));
    EXPECT_EQ(janela.LinhasRelatorio(), QStringList{QStringLiteral("Fornecedor OC Repetido -> OC9")});
    for (const QString &e : janela.estados)
        EXPECT_FALSE(e.contains(QStringLiteral("Eliminando"))) << e.toStdString();
}

// The columns that clients, suppliers and other creditors share, for each of the three.
class ColunasComuns : public TesteTerceiros, public ::testing::WithParamInterface<const char *> {};

struct CasoPostal {
    const char *loca;
    const char *local;
    const char *codPost;
};

TEST_P(ColunasComuns, CodigoPostalELocalidade)
{
    const QString chave = QString::fromUtf8(GetParam());
    const CasoPostal casos[] = {
        {" 1000-001 LISBOA ", "LISBOA", "1000-001"},
        {"1000001 LISBOA", "LISBOA", "1000-001"},
        {"LISBOA", "LISBOA", "0000000000"},
        {"", "", "0000000000"},
        {"   ", "", "0000000000"},
        {"4000-123 PORTO 2", "PORTO", "4000-1232"},
    };
    int n = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.loca);
        const QString codi = QString::number(++n);
        InsereOrigem(Origem(chave), codi, {{QStringLiteral("Loca"), QString::fromUtf8(c.loca)}});
    }
    Converte(chave);
    n = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.loca);
        const QString codi = QString::number(++n);
        const QString codigo = chave == QLatin1String("FORNECEOC") ? QStringLiteral("OC") + codi : codi;
        EXPECT_EQ(Coluna(Destino(chave), QStringLiteral("Local"), codigo), QVariant(QString::fromUtf8(c.local)));
        EXPECT_EQ(Coluna(Destino(chave), QStringLiteral("CodPost"), codigo).toString(), QString::fromUtf8(c.codPost));
    }
    // the pairs found are recorded; a locality without a code records nothing
    EXPECT_EQ(Conta(destino, QStringLiteral("TabPostal")), 2);
    EXPECT_EQ(Valor(destino, QStringLiteral("select Descricao from TabPostal where Codigo = '1000-001'")).toString(), QStringLiteral("LISBOA"));
    EXPECT_EQ(Valor(destino, QStringLiteral("select Descricao from TabPostal where Codigo = '4000-1232'")).toString(), QStringLiteral("PORTO"));
}

struct CasoObserva {
    const char *o1, *o2, *o3;
    const char *observa;
};

TEST_P(ColunasComuns, ObservacoesJuntasComQuebrasDeLinha)
{
    const QString chave = QString::fromUtf8(GetParam());
    const CasoObserva casos[] = {
        {"", "", "", ""},
        {"  ", " ", "   ", ""},
        {"um", "", "tres", "um\r\ntres"},
        {"", "dois", "", "\r\ndois"},
        {" um", "dois ", " tres", " um\r\ndois \r\n tres"},
    };
    int n = 0;
    for (const auto &c : casos)
        InsereOrigem(Origem(chave), QString::number(++n),
                     {{QStringLiteral("Obse1"), QString::fromUtf8(c.o1)}, {QStringLiteral("Obse2"), QString::fromUtf8(c.o2)},
                      {QStringLiteral("Obse3"), QString::fromUtf8(c.o3)}});
    Converte(chave);
    n = 0;
    for (const auto &c : casos) {
        const QString codi = QString::number(++n);
        const QString codigo = chave == QLatin1String("FORNECEOC") ? QStringLiteral("OC") + codi : codi;
        EXPECT_EQ(Coluna(Destino(chave), QStringLiteral("Observa"), codigo), QVariant(QString::fromUtf8(c.observa))) << n;
    }
}

struct CasoDerivado {
    const char *tFPag, *tPraz, *tZona;
    const char *pagaComo;
    int condPag;
    const char *familia;
};

TEST_P(ColunasComuns, FormaEPrazoDePagamentoEFamilia)
{
    const QString chave = QString::fromUtf8(GetParam());
    Insere(staging, QStringLiteral("ZDTB04"), {QStringLiteral("Codi"), QStringLiteral("Dias")}, {QStringLiteral("30"), 30});
    Insere(staging, QStringLiteral("ZDTB04"), {QStringLiteral("Codi"), QStringLiteral("Dias")}, {QStringLiteral("P'"), 60});
    const CasoDerivado casos[] = {
        {"12", "30", "00012", "2", 30, "012"},
        {"", "99", "7", "", 0, "7"},
        {"3", "", "", "3", 0, ""},
        {"1 ", "P'", "12 ", " ", 60, "12 "},
    };
    int n = 0;
    for (const auto &c : casos)
        InsereOrigem(Origem(chave), QString::number(++n),
                     {{QStringLiteral("TFPag"), QString::fromUtf8(c.tFPag)}, {QStringLiteral("TPraz"), QString::fromUtf8(c.tPraz)},
                      {QStringLiteral("TZona"), QString::fromUtf8(c.tZona)}});
    Converte(chave);
    n = 0;
    for (const auto &c : casos) {
        const QString codi = QString::number(++n);
        SCOPED_TRACE(codi.toStdString());
        const QString codigo = chave == QLatin1String("FORNECEOC") ? QStringLiteral("OC") + codi : codi;
        EXPECT_EQ(Coluna(Destino(chave), QStringLiteral("PagaComo"), codigo), QVariant(QString::fromUtf8(c.pagaComo)));
        EXPECT_EQ(Coluna(Destino(chave), QStringLiteral("CondPag"), codigo).toInt(), c.condPag);
        EXPECT_EQ(Coluna(Destino(chave), QStringLiteral("Familia"), codigo), QVariant(QString::fromUtf8(c.familia)));
    }
}

// Days with a fraction go to the nearest whole day, halves to the even one,
// as the original platform put a fraction into a whole-number column.
TEST_P(ColunasComuns, PrazoComFraccaoArredondadoAoDiaMaisProximo)
{
    const QString chave = QString::fromUtf8(GetParam());
    struct Caso {
        const char *prazo;
        double dias;
        int condPag;
    };
    const Caso casos[] = {
        {"A", 29.6, 30}, {"B", 29.4, 29}, {"C", 29.5, 30}, {"D", 28.5, 28}, {"E", 0.5, 0}, {"F", 30.0, 30},
    };
    int n = 0;
    for (const Caso &c : casos) {
        Insere(staging, QStringLiteral("ZDTB04"), {QStringLiteral("Codi"), QStringLiteral("Dias")},
               {QString::fromLatin1(c.prazo), c.dias});
        InsereOrigem(Origem(chave), QString::number(++n), {{QStringLiteral("TPraz"), QString::fromLatin1(c.prazo)}});
    }
    Converte(chave);
    n = 0;
    for (const Caso &c : casos) {
        const QString codi = QString::number(++n);
        const QString codigo = chave == QLatin1String("FORNECEOC") ? QStringLiteral("OC") + codi : codi;
        EXPECT_EQ(Coluna(Destino(chave), QStringLiteral("CondPag"), codigo).toInt(), c.condPag) << c.dias;
    }
}

TEST_P(ColunasComuns, ValoresFixosDaFichaNova)
{
    const QString chave = QString::fromUtf8(GetParam());
    InsereOrigem(Origem(chave), QStringLiteral("1"),
                 {{QStringLiteral("Nome"), QStringLiteral("   ")},
                  {QStringLiteral("Conh"), QStringLiteral(" Outra'")},
                  {QStringLiteral("Mora"), QStringLiteral("Rua d'Ali")},
                  {QStringLiteral("NCon"), QStringLiteral("501234567")},
                  {QStringLiteral("Telf"), QStringLiteral("21")},
                  {QStringLiteral("Telm"), QStringLiteral("91")},
                  {QStringLiteral("TFax"), QStringLiteral("22")},
                  {QStringLiteral("Emai"), QStringLiteral("a@b.pt")}});
    Converte(chave);
    const QString codigo = chave == QLatin1String("FORNECEOC") ? QStringLiteral("OC1") : QStringLiteral("1");
    const std::pair<const char *, QVariant> esperados[] = {
        {"Descricao", QStringLiteral("")}, // a name of blanks only
        {"DescricaoOutra", QStringLiteral(" Outra'")},
        {"Situacao", QStringLiteral("A")},
        {"Subfamilia", QStringLiteral("000")},
        {"Deferencia", QStringLiteral("Exmº. Senhor")},
        {"Morada", QStringLiteral("Rua d'Ali")},
        {"Policia", QStringLiteral("")},
        {"Rua", QStringLiteral("")},
        {"Distrito", QStringLiteral("")},
        {"Contribuinte", QStringLiteral("501234567")},
        {"Telefone", QStringLiteral("21")},
        {"Telemovel", QStringLiteral("91")},
        {"Fax", QStringLiteral("22")},
        {"Email", QStringLiteral("a@b.pt")},
        {"Site", QStringLiteral("")},
        {"Impostos", QStringLiteral("")},
        {"TemplateDescricao", QStringLiteral("")},
        {"DataCriacao", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))},
        {"Utilizador", QStringLiteral("00")},
    };
    for (const auto &[coluna, valor] : esperados)
        EXPECT_EQ(Coluna(Destino(chave), QLatin1String(coluna), codigo), valor) << coluna;
    for (const char *c : {"Desconto1", "Desconto2", "Desconto3", "Template", "DescontoPP"})
        EXPECT_EQ(Coluna(Destino(chave), QLatin1String(c), codigo).toInt(), 0) << c;
    for (const char *a : {"Valor", "Iva", "Desc", "MerLin", "DescLin", "IvaLin", "MerGeral", "DescGeral", "IvaGeral", "TotalGeral"}) {
        EXPECT_EQ(Coluna(Destino(chave), QStringLiteral("Arre") + QLatin1String(a), codigo).toInt(), 1) << a;
        EXPECT_EQ(Coluna(Destino(chave), QStringLiteral("Dec") + QLatin1String(a), codigo).toInt(), 2) << a;
    }
    EXPECT_EQ(Coluna(Destino(chave), QStringLiteral("FormulaIVA"), codigo).toInt(), 1);
    EXPECT_FALSE(Coluna(Destino(chave), QStringLiteral("DataSys"), codigo).isNull());

    const bool cliente = chave == QLatin1String("CLIENTES");
    EXPECT_EQ(Coluna(Destino(chave), cliente ? QStringLiteral("TipoCli") : QStringLiteral("TipoFor"), codigo).toString(), QStringLiteral("C"));
    const char *grupo = cliente ? "000" : chave == QLatin1String("FORNECE") ? "001" : "002";
    EXPECT_EQ(Coluna(Destino(chave), QStringLiteral("Grupo"), codigo).toString(), QLatin1String(grupo));
    if (!cliente) {
        EXPECT_EQ(Coluna(Destino(chave), QStringLiteral("LimiteCredito"), codigo).toLongLong(), -999999999LL);
        for (const char *c : {"ControlaLimiteCredito", "FornecedorIRS"})
            EXPECT_EQ(Coluna(Destino(chave), QLatin1String(c), codigo).toInt(), 0) << c;
        for (const char *c : {"NIB", "ModalidadeFasesPagamento"})
            EXPECT_EQ(Coluna(Destino(chave), QLatin1String(c), codigo), QVariant(QStringLiteral(""))) << c;
        EXPECT_TRUE(Coluna(Destino(chave), QStringLiteral("Pais"), codigo).isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Seccoes, ColunasComuns, ::testing::Values("CLIENTES", "FORNECE", "FORNECEOC"));

struct CasoNivel {
    const char *tVend;
    int precoStock;
};

TEST_F(TesteTerceiros, NivelDePrecoDoCliente)
{
    const CasoNivel casos[] = {
        {"", 1}, {"0", 1}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 1}, {" 3", 3}, {"3x", 3},
        {"-3", 1}, {"abc", 1}, {"2.5", 2}, {"4.5", 4}, {"99999", 1},
    };
    int n = 0;
    for (const auto &c : casos)
        InsereOrigem(QStringLiteral("ZDCL01"), QString::number(++n), {{QStringLiteral("TVend"), QString::fromUtf8(c.tVend)}});
    Converte(QStringLiteral("Clientes"));
    n = 0;
    for (const auto &c : casos)
        EXPECT_EQ(Coluna(QStringLiteral("Clientes"), QStringLiteral("PrecoStock"), QString::number(++n)).toInt(), c.precoStock)
            << "TVend '" << c.tVend << "'";
}

TEST_F(TesteTerceiros, ColunasProprioDoCliente)
{
    InsereOrigem(QStringLiteral("ZDCL01"), QStringLiteral("1"),
                 {{QStringLiteral("LCre"), 1500.25}, {QStringLiteral("Agra"), 2.5}, {QStringLiteral("TDesc"), QStringLiteral(" D1")}});
    Converte(QStringLiteral("Clientes"));
    auto col = [this](const char *c) { return Coluna(QStringLiteral("Clientes"), QLatin1String(c), QStringLiteral("1")); };
    EXPECT_DOUBLE_EQ(col("LimiteCredito").toDouble(), 1500.25);
    EXPECT_DOUBLE_EQ(col("TaxaAgravamento").toDouble(), 2.5);
    EXPECT_EQ(col("DescontoTabelado"), QVariant(QStringLiteral(" D1")));
    EXPECT_EQ(col("Pais"), QVariant(QStringLiteral("PT")));
    EXPECT_EQ(col("Vendedor"), QVariant(QStringLiteral("01")));
    for (const char *c : {"Vendedores", "DocVencUtilizador", "DataNascimento"})
        EXPECT_EQ(col(c), QVariant(QStringLiteral(""))) << c;
    for (const char *c : {"Diversos", "CliVendedor", "ClienteIRS", "DocVencDiasControlo", "DocVencRecebeAviso",
                          "DocVencBloqueiaFacturas", "DocVencBloqueiaDevolucoes", "DocVencVPronto_NA",
                          "DocVencRecebimentos", "DescontoFinanceiroPerc"})
        EXPECT_EQ(col(c).toInt(), 0) << c;
}

TEST_F(TesteTerceiros, OrigemVaziaNaoAcrescentaNada)
{
    for (const char *chave : {"Clientes", "Fornece", "ForneceOC"}) {
        janela.valor = 5;
        Converte(QString::fromUtf8(chave));
        EXPECT_EQ(janela.maximo, 1) << chave;
        EXPECT_EQ(janela.valor, 0) << chave;
    }
    EXPECT_EQ(Conta(destino, QStringLiteral("Clientes")) + Conta(destino, QStringLiteral("Fornece")), 0);
}

// Rows 7 to 9 of the list in one run: the widths come from the settings, and the
// suppliers' delete empties Fornece before the other creditors are added afresh.
TEST_F(TesteTerceiros, ConversaoDasTresLinhasNumaExecucao)
{
    destino.Executa(QStringLiteral("update ParamGeral set ZerarClientes = 1, ZerarFornece = 1"));
    destino.ConfirmaGrupo();
    InsereFornece(QStringLiteral("0000000OC5"), QStringLiteral("002"), QStringLiteral("Credor de antes"));
    InsereOrigem(QStringLiteral("ZDCL01"), QStringLiteral("1"));
    InsereOrigem(QStringLiteral("ZDFR01"), QStringLiteral("1"));
    InsereOrigem(QStringLiteral("ZDOC01"), QStringLiteral("5"));
    janela.tabelas = {{QStringLiteral("Fichas de Clientes"), QStringLiteral("Clientes"), true},
                      {QStringLiteral("Fichas de Fornecedores"), QStringLiteral("Fornece"), true},
                      {QStringLiteral("Fichas de Fornecedores (Outros Credores) "), QStringLiteral("ForneceOC"), true}};
    janela.eliminar = 1;
    ExecutaConversao();
    EXPECT_EQ(janela.TextosMensagens().last(), QStringLiteral("Fim da Conversão das Tabelas Seleccionadas."));
    EXPECT_EQ(Codigos(QStringLiteral("Clientes")), QStringList{QStringLiteral("0000000001")});
    EXPECT_EQ(Codigos(QStringLiteral("Fornece")), (QStringList{QStringLiteral("0000000001"), QStringLiteral("0000000OC5")}));
    EXPECT_EQ(Coluna(QStringLiteral("Fornece"), QStringLiteral("Descricao"), QStringLiteral("0000000OC5")).toString(), QStringLiteral("Nome 5"));
    EXPECT_TRUE(janela.relatorio.isEmpty());
}

} // namespace
