#include "db/ErroBD.h"
#include "dbase/FicheiroDbf.h"
#include "support/EscritorDbf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FicheiroDbfTeste : public ::testing::Test {
protected:
    QString Caminho(const QString &nome) const { return QDir(pasta.path()).filePath(nome); }

    // Every row of the file, each value as the reader gives it.
    static std::vector<std::vector<QVariant>> Linhas(FicheiroDbf &f)
    {
        std::vector<std::vector<QVariant>> r;
        while (f.LeSeguinte()) {
            std::vector<QVariant> linha;
            for (int i = 0; i < static_cast<int>(f.Campos().size()); ++i)
                linha.push_back(f.Valor(i));
            r.push_back(linha);
        }
        return r;
    }

    QTemporaryDir pasta;
};

TEST_F(FicheiroDbfTeste, ListaOsCamposComTipoNativoETamanho)
{
    EscreveDbf(Caminho(QStringLiteral("ZdCl01.dbf")),
               {{"CODI", 'C', 10}, {"NOME", 'C', 40}, {"DATA", 'D', 8}, {"SALDO", 'N', 12, 2},
                {"TAXA", 'F', 10, 4}, {"ACTIVO", 'L', 1}, {"NOTAS", 'M', 10}},
               {});
    FicheiroDbf f;
    f.Abre(Caminho(QStringLiteral("ZdCl01.dbf")));
    struct Esperado {
        const char *nome;
        char tipo;
        int tamanho;
    };
    const Esperado esperados[] = {{"CODI", 'C', 10}, {"NOME", 'C', 40}, {"DATA", 'D', 8}, {"SALDO", 'N', 12},
                                  {"TAXA", 'F', 10}, {"ACTIVO", 'L', 1}, {"NOTAS", 'M', 10}};
    ASSERT_EQ(f.Campos().size(), std::size(esperados));
    for (std::size_t i = 0; i < std::size(esperados); ++i) {
        EXPECT_EQ(f.Campos()[i].nome, QString::fromLatin1(esperados[i].nome));
        EXPECT_EQ(f.Campos()[i].tipo, esperados[i].tipo) << esperados[i].nome;
        EXPECT_EQ(f.Campos()[i].tamanho, esperados[i].tamanho) << esperados[i].nome;
    }
    EXPECT_FALSE(f.LeSeguinte());
}

// Values of each type, and what each type's null reads as. No memo file
// exists beside the file: the memo field is listed and its value is not read.
TEST_F(FicheiroDbfTeste, ValoresENulosDeCadaTipo)
{
    EscreveDbf(Caminho(QStringLiteral("zdpr01.dbf")),
               {{"NOME", 'C', 12}, {"DATA", 'D', 8}, {"PRECO", 'N', 14, 6}, {"QTD", 'N', 6}, {"TAXA", 'F', 10, 4},
                {"ACTIVO", 'L', 1}, {"NOTAS", 'M', 10}},
               {{QStringLiteral("  Leite  "), QDate(2014, 12, 25), 12.345678, 42, -0.5, true, QByteArray("         7")},
                {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
                {QByteArray("            "), QByteArray("        "), QByteArray("   -0.000050"), QByteArray("    -0"),
                 QByteArray("          "), false, QVariant()}});
    FicheiroDbf f;
    f.Abre(Caminho(QStringLiteral("zdpr01.dbf")));
    const auto linhas = Linhas(f);
    ASSERT_EQ(linhas.size(), 3u);

    // Trailing blanks go, leading ones stay.
    EXPECT_EQ(linhas[0][0], QVariant(QStringLiteral("  Leite")));
    EXPECT_EQ(linhas[0][1], QVariant(QDate(2014, 12, 25)));
    EXPECT_DOUBLE_EQ(linhas[0][2].toDouble(), 12.3457);
    EXPECT_DOUBLE_EQ(linhas[0][3].toDouble(), 42.0);
    EXPECT_DOUBLE_EQ(linhas[0][4].toDouble(), -0.5);
    EXPECT_EQ(linhas[0][5], QVariant(true));
    EXPECT_TRUE(linhas[0][6].isNull());

    for (std::size_t i = 0; i < linhas[1].size(); ++i)
        EXPECT_TRUE(linhas[1][i].isNull()) << "campo " << i;

    EXPECT_TRUE(linhas[2][0].isNull()); // blanks only
    EXPECT_TRUE(linhas[2][1].isNull()); // a date of blanks
    EXPECT_DOUBLE_EQ(linhas[2][2].toDouble(), -0.0001); // half away from zero
    EXPECT_DOUBLE_EQ(linhas[2][3].toDouble(), 0.0);
    EXPECT_TRUE(linhas[2][4].isNull());
    EXPECT_EQ(linhas[2][5], QVariant(false));
}

TEST_F(FicheiroDbfTeste, NumerosArredondadosAQuatroCasasPelosDigitos)
{
    struct Caso {
        const char *bytes;
        std::optional<int64_t> dezMilesimos; // none: null
    };
    const Caso casos[] = {
        {"    12.345678", 123457},   {"     0.000049", 0},     {"     0.000050", 1},
        {"   -12.345650", -123457},  {" 123456789012", 1234567890120000}, {"*************", std::nullopt},
        {"  1.2.3", std::nullopt},   {"     abc", std::nullopt}, {"  +7", 70000},
        // the exponent form that F fields commonly hold
        {"1.3945052E+02", 1394505},  {"   -1.5e-3", -15},      {"    5E-5", 1},
        {"  4.99E-5", 0},            {" 1.0E+00", 10000},      {"  12E3", 120000000},
        {"0E+99999", 0},             {"1E-99999", 0},
        {"  1.5E", std::nullopt},    {"  E5", std::nullopt},   {"  1E+", std::nullopt},
        {"  1E2E3", std::nullopt},   {"  1E2.5", std::nullopt},
    };
    std::vector<LinhaTeste> linhas;
    for (const Caso &c : casos)
        linhas.push_back({QByteArray(c.bytes)});
    EscreveDbf(Caminho(QStringLiteral("ZdNu01.dbf")), {{"VALOR", 'N', 13, 6}}, linhas);
    FicheiroDbf f;
    f.Abre(Caminho(QStringLiteral("ZdNu01.dbf")));
    for (const Caso &c : casos) {
        ASSERT_TRUE(f.LeSeguinte());
        const auto n = f.Numero(0);
        EXPECT_EQ(f.EhNulo(0), !c.dezMilesimos.has_value()) << c.bytes;
        ASSERT_EQ(n.has_value(), c.dezMilesimos.has_value()) << c.bytes;
        if (n) {
            EXPECT_EQ(n->Unidades(), *c.dezMilesimos) << c.bytes;
        }
    }
}

TEST_F(FicheiroDbfTeste, LinhasApagadasNaoSaoDevolvidas)
{
    EscreveDbf(Caminho(QStringLiteral("ZdCl01.dbf")), {{"CODI", 'C', 5}},
               {{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}, {QStringLiteral("D")}},
               OpcoesDbf{0x57, {0, 2}});
    FicheiroDbf f;
    f.Abre(Caminho(QStringLiteral("ZdCl01.dbf")));
    EXPECT_EQ(f.ContaRegistos(), 2);
    const auto linhas = Linhas(f); // the count leaves the reading at the start
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0][0].toString(), QStringLiteral("B"));
    EXPECT_EQ(linhas[1][0].toString(), QStringLiteral("D"));
}

// Portuguese names written in one code page and read back, with the
// code-page byte set and without it (0: the reader decides per file).
TEST_F(FicheiroDbfTeste, TextoDescodificadoPelaPaginaDeCodigo)
{
    const QStringList nomes = {QStringLiteral("João"), QStringLiteral("Conceição"), QStringLiteral("Açores"),
                               QStringLiteral("JOÃO"), QStringLiteral("CONCEIÇÃO"), QStringLiteral("AÇORES"),
                               QStringLiteral("Gonçalves"), QStringLiteral("Rua 1º de Maio")};
    struct Caso {
        const char *pagina;
        uint8_t ldid;
        int esperada;
    };
    const Caso casos[] = {
        {"CP850", 0x02, 850}, {"CP1252", 0x03, 1252}, {"CP1252", 0x57, 1252},
        {"CP860", 0x24, 860}, {"CP850", 0x00, 850},   {"CP1252", 0x00, 1252},
    };
    for (const Caso &c : casos) {
        std::vector<LinhaTeste> linhas;
        for (const QString &n : nomes)
            linhas.push_back({QByteArray(Codifica(n, c.pagina))});
        const QString caminho = Caminho(QStringLiteral("ZdCp%1.dbf").arg(c.ldid));
        EscreveDbf(caminho, {{"NOME", 'C', 30}}, linhas, OpcoesDbf{c.ldid, {}});
        FicheiroDbf f;
        f.Abre(caminho);
        EXPECT_EQ(f.PaginaCodigo(), c.esperada) << c.pagina << " ldid " << int(c.ldid);
        QStringList lidos;
        while (f.LeSeguinte())
            lidos << f.Texto(0);
        EXPECT_EQ(lidos, nomes) << c.pagina << " ldid " << int(c.ldid);
    }
}

// A page of two bytes per character goes through iconv, text by text.
TEST_F(FicheiroDbfTeste, TextoDePaginaMultiByte)
{
    const QStringList nomes = {QStringLiteral("日本語"), QStringLiteral("ｶﾀｶﾅ"), QStringLiteral("ABC")};
    std::vector<LinhaTeste> linhas;
    for (const QString &n : nomes)
        linhas.push_back({QByteArray(Codifica(n, "CP932"))});
    const QString caminho = Caminho(QStringLiteral("ZdJp.dbf"));
    EscreveDbf(caminho, {{"NOME", 'C', 30}}, linhas, OpcoesDbf{0x13, {}});
    FicheiroDbf f;
    f.Abre(caminho);
    EXPECT_EQ(f.PaginaCodigo(), 932);
    QStringList lidos;
    while (f.LeSeguinte())
        lidos << f.Texto(0);
    EXPECT_EQ(lidos, nomes);
}

// The code pages of two bytes per character: each file marked with one of
// them is read, names and text, as often as it is opened.
TEST_F(FicheiroDbfTeste, PaginasDeCodigoDeDoisBytes)
{
    struct Caso {
        uint8_t ldid;
        const char *pagina;
        const char *texto;
    };
    const Caso casos[] = {
        {0x13, "CP932", "日本語のテキスト"}, {0x7B, "CP932", "カタカナ"},
        {0x4D, "CP936", "中文文本"},          {0x7A, "CP936", "简体"},
        {0x4E, "CP949", "한국어 텍스트"},     {0x79, "CP949", "한글"},
        {0x4F, "CP950", "中文字"},            {0x78, "CP950", "繁體"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.pagina);
        const QString caminho = Caminho(QStringLiteral("ZdCjk%1.dbf").arg(c.ldid));
        const QString texto = QString::fromUtf8(c.texto);
        EscreveDbf(caminho, {{"CODI", 'C', 5}, {"NOME", 'C', 30}}, {{QStringLiteral("A1"), QByteArray(Codifica(texto, c.pagina))}},
                   OpcoesDbf{c.ldid, {}});
        for (int vez = 0; vez < 2; ++vez) {
            FicheiroDbf f;
            f.Abre(caminho);
            EXPECT_EQ(f.Campos().at(1).nome, QStringLiteral("NOME"));
            ASSERT_TRUE(f.LeSeguinte());
            EXPECT_EQ(f.Texto(0), QStringLiteral("A1"));
            EXPECT_EQ(f.Texto(1), texto);
        }
    }
}

// Bytes that do not decode become one replacement character each, and the
// decoding never reads past its field, even when the converter fails with no
// byte left (CP949 with A2 E8).
TEST_F(FicheiroDbfTeste, BytesQueNaoDescodificamFicamNoSeuCampo)
{
    struct Caso {
        uint8_t ldid;
        QByteArray bytes;
        const char *esperado;
    };
    const Caso casos[] = {
        {0x4E, QByteArray("\xA2\xE8"), "\xEF\xBF\xBD"},
        {0x4E, QByteArray("a\xA2\xE8"), "a\xEF\xBF\xBD"},
        {0x13, QByteArray("\x81"), "\xEF\xBF\xBD"},     // a lead byte with nothing after it
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const QString caminho = Caminho(QStringLiteral("ZdMau.dbf"));
        QFile::remove(caminho);
        EscreveDbf(caminho, {{"A", 'C', static_cast<int>(c.bytes.size())}, {"B", 'C', 3}}, {{c.bytes, QByteArray("XYZ")}},
                   OpcoesDbf{c.ldid, {}});
        FicheiroDbf f;
        f.Abre(caminho);
        ASSERT_TRUE(f.LeSeguinte());
        EXPECT_EQ(f.Texto(0), QString::fromUtf8(c.esperado));
        EXPECT_EQ(f.Texto(1), QStringLiteral("XYZ"));
    }
}

// One name alone, the byte 0: the choice rests on that name only.
TEST_F(FicheiroDbfTeste, UmSoNomeSemByteDePaginaDeCodigo)
{
    const QString nomes[] = {QStringLiteral("João"), QStringLiteral("Conceição"), QStringLiteral("Açores"),
                             QStringLiteral("CONCEIÇÃO")};
    for (const char *pagina : {"CP850", "CP1252"}) {
        for (const QString &nome : nomes) {
            const QString caminho = Caminho(QStringLiteral("ZdUm.dbf"));
            QFile::remove(caminho);
            EscreveDbf(caminho, {{"NOME", 'C', 20}}, {{QByteArray(Codifica(nome, pagina))}}, OpcoesDbf{0, {}});
            FicheiroDbf f;
            f.Abre(caminho);
            ASSERT_TRUE(f.LeSeguinte());
            EXPECT_EQ(f.Texto(0), nome) << pagina;
        }
    }
}

TEST_F(FicheiroDbfTeste, FicheiroDanificadoDaUmErroQueONomeia)
{
    const QString bom = Caminho(QStringLiteral("ZdBom.dbf"));
    EscreveDbf(bom, {{"CODI", 'C', 10}, {"NOME", 'C', 30}},
               {{QStringLiteral("1"), QStringLiteral("Um")}, {QStringLiteral("2"), QStringLiteral("Dois")}});
    const qint64 inteiro = QFileInfo(bom).size();

    struct Caso {
        const char *nome;
        qint64 tamanho; // the file cut to this size; -1: not written at all
    };
    const Caso casos[] = {
        {"ZdCurto.dbf", 10},                // short header
        {"ZdCampos.dbf", 40},               // header cut inside the field list
        {"ZdRegistos.dbf", inteiro - 20},   // record count past the end
        {"ZdNada.dbf", 0},                  // empty file
        {"ZdFalta.dbf", -1},                // no such file
    };
    for (const Caso &c : casos) {
        const QString caminho = Caminho(QString::fromLatin1(c.nome));
        if (c.tamanho >= 0) {
            QFile::copy(bom, caminho);
            CortaFicheiro(caminho, c.tamanho);
        }
        FicheiroDbf f;
        try {
            f.Abre(caminho);
            while (f.LeSeguinte()) {
            }
            ADD_FAILURE() << c.nome << ": sem erro";
        } catch (const ErroBD &e) {
            EXPECT_TRUE(e.Descricao().contains(QString::fromLatin1(c.nome))) << e.Descricao().toStdString();
        }
    }
}

// Headers that the reader cannot take as they are: the refusal says what is
// wrong; a record length stated short, where the file's size agrees with the
// sum of the fields, is read by that sum.
TEST_F(FicheiroDbfTeste, VersaoETamanhoDeRegistoDoCabecalho)
{
    struct Caso {
        const char *nome;
        int versao;          // byte 0; -1: as written
        int tamanhoRegisto;  // bytes 10-11; -1: as written
        int corte;           // bytes cut from the end
        const char *erro;    // nullptr: read
    };
    const Caso casos[] = {
        {"ZdV7m.dbf", 0x8C, -1, 0, "dBase 7"},
        {"ZdV7.dbf", 0x04, -1, 0, "dBase 7"},
        {"ZdCurtoBom.dbf", -1, 30, 0, nullptr},
        {"ZdCurtoSemEof.dbf", -1, 30, 1, nullptr},
        {"ZdCurtoMau.dbf", -1, 30, 12, "registos de 30 bytes"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString caminho = Caminho(QString::fromLatin1(c.nome));
        EscreveDbf(caminho, {{"CODI", 'C', 10}, {"NOME", 'C', 30}},
                   {{QStringLiteral("1"), QStringLiteral("Um")}, {QStringLiteral("2"), QStringLiteral("Dois")}});
        {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray b = f.readAll();
            if (c.versao >= 0)
                b[0] = static_cast<char>(c.versao);
            if (c.tamanhoRegisto >= 0) {
                b[10] = static_cast<char>(c.tamanhoRegisto & 0xff);
                b[11] = static_cast<char>(c.tamanhoRegisto >> 8);
            }
            b.chop(c.corte);
            f.resize(0);
            f.seek(0);
            f.write(b);
        }
        FicheiroDbf f;
        try {
            f.Abre(caminho);
            const auto linhas = Linhas(f);
            EXPECT_EQ(c.erro, nullptr) << "sem erro";
            ASSERT_EQ(linhas.size(), 2u);
            EXPECT_EQ(linhas[1][0].toString(), QStringLiteral("2"));
            EXPECT_EQ(linhas[1][1].toString(), QStringLiteral("Dois"));
        } catch (const ErroBD &e) {
            ASSERT_NE(c.erro, nullptr) << e.what();
            EXPECT_TRUE(e.Descricao().contains(QString::fromLatin1(c.nome))) << e.what();
            EXPECT_TRUE(e.Descricao().contains(QString::fromLatin1(c.erro))) << e.what();
        }
    }
}

// A header whose figures cannot be, or do not agree with the file, is refused
// with the figures that do not agree, and a field that cannot be read by its
// name and size: "o cabeçalho está danificado" alone leaves the consultant
// nothing to look at.
TEST_F(FicheiroDbfTeste, CabecalhoRecusadoDizOQueNaoBate)
{
    // Two fields (CODI 10, NOME 30), two records of 41 bytes after a header of
    // 97 bytes: 180 bytes with the end-of-file mark.
    struct Caso {
        const char *nome;
        int posicao;        // of the little-endian figure changed
        int bytes;          // its width
        uint32_t valor;
        std::vector<const char *> motivo; // each in the refusal
    };
    const Caso casos[] = {
        {"ZdTamanhoZero.dbf", 32 + 32 + 16, 1, 0, {"o campo 2, \"NOME\", tem tamanho 0"}},
        {"ZdRegistosAMais.dbf", 4, 4, 5,
         {"5 registos de 41 bytes", "97 bytes de cabeçalho", "302 bytes", "o ficheiro tem 180 bytes",
          "registos completos: 2"}},
        {"ZdCabecalhoLongo.dbf", 8, 2, 129,
         {"2 registos de 41 bytes", "129 bytes de cabeçalho", "211 bytes", "o ficheiro tem 180 bytes",
          "registos completos: 1"}},
        {"ZdCabecalhoCurto.dbf", 8, 2, 20, {"o cabeçalho diz ter 20 bytes", "33"}},
        {"ZdRegistoVazio.dbf", 10, 2, 0, {"registos de 0 bytes"}},
        {"ZdRegistosDemais.dbf", 4, 4, 0x80000000u, {"2147483648 registos", "2147483647"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString caminho = Caminho(QString::fromLatin1(c.nome));
        EscreveDbf(caminho, {{"CODI", 'C', 10}, {"NOME", 'C', 30}},
                   {{QStringLiteral("1"), QStringLiteral("Um")}, {QStringLiteral("2"), QStringLiteral("Dois")}});
        {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray b = f.readAll();
            ASSERT_EQ(b.size(), 180);
            for (int i = 0; i < c.bytes; ++i)
                b[c.posicao + i] = static_cast<char>((c.valor >> (8 * i)) & 0xff);
            f.seek(0);
            f.write(b);
        }
        FicheiroDbf f;
        try {
            f.Abre(caminho);
            ADD_FAILURE() << "sem erro";
        } catch (const ErroBD &e) {
            EXPECT_TRUE(e.Descricao().contains(QString::fromLatin1(c.nome))) << e.what();
            for (const char *m : c.motivo)
                EXPECT_TRUE(e.Descricao().contains(QString::fromUtf8(m))) << m << " | " << e.what();
            EXPECT_FALSE(e.Descricao().contains(QStringLiteral("danificado"))) << e.what();
        }
    }
}

// Whole records past the header's count (appended by a program that left the
// count as it was) are counted and not read; the end-of-file byte and a
// partial record are not records.
TEST_F(FicheiroDbfTeste, RegistosAlemDoCabecalhoContadosENaoLidos)
{
    const std::vector<CampoTeste> campos{{"CODI", 'C', 10}, {"NOME", 'C', 30}};
    constexpr int Registo = 41;
    const QByteArray tres = RegistosDbf(campos, {{QStringLiteral("3"), QStringLiteral("Três")},
                                                 {QStringLiteral("4"), QStringLiteral("Quatro")},
                                                 {QStringLiteral("5"), QStringLiteral("Cinco")}});
    ASSERT_EQ(tres.size(), 3 * Registo);
    const QByteArray fim("\x1A", 1);
    struct Caso {
        const char *nome;
        bool tiraFim; // the end-of-file byte the writer left taken off first
        QByteArray acrescento;
        int alem;
    };
    const Caso casos[] = {
        {"as written", false, {}, 0},
        {"three, the end byte after them", true, tres + fim, 3},
        {"three after the end byte", false, tres, 3},
        {"one, no end byte", true, tres.left(Registo), 1},
        {"two and a half, no end byte", true, tres.left(2 * Registo + 20), 2},
        {"a record short of a byte, and the end byte", true, tres.left(Registo - 1) + fim, 0},
        {"the end byte twice", false, fim, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString caminho = Caminho(QStringLiteral("ZdCl01.dbf"));
        EscreveDbf(caminho, campos, {{QStringLiteral("1"), QStringLiteral("Um")}, {QStringLiteral("2"), QStringLiteral("Dois")}});
        const qint64 escrito = QFileInfo(caminho).size();
        if (c.tiraFim) {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            ASSERT_TRUE(f.seek(escrito - 1));
            ASSERT_EQ(f.read(1), fim);
            f.close();
            CortaFicheiro(caminho, escrito - 1);
        }
        AcrescentaAoFicheiro(caminho, c.acrescento);
        FicheiroDbf f;
        f.Abre(caminho);
        EXPECT_EQ(f.RegistosAlemDoCabecalho(), c.alem);
        EXPECT_EQ(f.RegistosDoCabecalho(), 2);
        const auto linhas = Linhas(f);
        ASSERT_EQ(linhas.size(), 2u);
        EXPECT_EQ(linhas[1][1].toString(), QStringLiteral("Dois"));
    }
}

// A number past the money range: the refusal names the file, the record, the
// field and the value as it stands, so that the consultant can mend it there.
TEST_F(FicheiroDbfTeste, NumeroForaDoIntervaloNomeiaORegisto)
{
    EscreveDbf(Caminho(QStringLiteral("ZdPr03.dbf")), {{"CODI", 'C', 5}, {"PUNI", 'N', 20, 2}},
               {{QStringLiteral("A"), QByteArray("           900000.00")},
                {QStringLiteral("B"), QByteArray("        922337203685")},
                {QStringLiteral("C"), QByteArray("   -9223372036854776")}},
               OpcoesDbf{0x57, {0}});
    FicheiroDbf f;
    f.Abre(Caminho(QStringLiteral("ZdPr03.dbf")));
    ASSERT_TRUE(f.LeSeguinte());
    EXPECT_EQ(f.Numero(1), Montante::DeUnidades(9223372036850000LL));
    ASSERT_TRUE(f.LeSeguinte());
    try {
        f.Numero(1);
        ADD_FAILURE() << "sem erro";
    } catch (const ErroBD &e) {
        EXPECT_EQ(e.Numero(), 8115);
        for (const char *m : {"ZdPr03.dbf", "registo 3", "campo PUNI", "\"-9223372036854776\""})
            EXPECT_TRUE(e.Descricao().contains(QString::fromLatin1(m))) << m << " | " << e.what();
    }
}

TEST_F(FicheiroDbfTeste, FicheirosEncontradosSemOlharAMaiusculas)
{
    EscreveDbf(Caminho(QStringLiteral("ZdCl01.dbf")), {{"CODI", 'C', 5}}, {{QStringLiteral("A")}, {QStringLiteral("B")}});
    // shapelib alone opens only ".dbf" and ".DBF"
    EscreveDbf(Caminho(QStringLiteral("tmp.dbf")), {{"CODI", 'C', 5}}, {{QStringLiteral("X")}});
    QFile::rename(Caminho(QStringLiteral("tmp.dbf")), Caminho(QStringLiteral("ZdFr01.Dbf")));

    PastaDbf pasta;
    pasta.Abre(this->pasta.path());
    EXPECT_EQ(ContaRegistos(pasta, QStringLiteral("ZDCL01.DBF"), QString()), 2);
    EXPECT_EQ(ContaRegistos(pasta, QStringLiteral("zdcl01.dbf"), QString()), 2);
    EXPECT_EQ(ContaRegistos(pasta, QStringLiteral("ZDFR01.DBF"), QString()), 1);
    EXPECT_EQ(ContaRegistos(pasta, QStringLiteral("ZDXX01.DBF"), QString()), 0); // errors count 0

    FicheiroDbf f;
    pasta.AbreFicheiro(f, QStringLiteral("ZDFR01.dbf"));
    ASSERT_TRUE(f.LeSeguinte());
    EXPECT_EQ(f.Texto(0), QStringLiteral("X"));
}

// Clipper's character fields past 255 bytes keep the size's high byte where
// the decimals go (written by hand: shapelib's writer stops at 255).
TEST_F(FicheiroDbfTeste, CampoDeTextoLongoDoClipper)
{
    QByteArray f(32, '\0');
    f[0] = 0x03;
    f[4] = 1;                                  // one record
    f[8] = 97;                                 // header: 32 + 2 * 32 + 1
    f[10] = static_cast<char>(306 & 0xff);     // record: 1 + 300 + 5
    f[11] = static_cast<char>(306 >> 8);
    auto descritor = [](const char *nome, char tipo, int tamanho, int alto) {
        QByteArray d(32, '\0');
        d.replace(0, static_cast<qsizetype>(std::strlen(nome)), nome);
        d[11] = tipo;
        d[16] = static_cast<char>(tamanho);
        d[17] = static_cast<char>(alto);
        return d;
    };
    f += descritor("LONGO", 'C', 300 - 256, 1);
    f += descritor("CODI", 'C', 5, 0);
    f += '\r';
    QByteArray longo;
    for (int i = 0; i < 300; ++i)
        longo += static_cast<char>('a' + i % 26);
    f += ' ' + longo + QByteArray("X1   ") + '\x1a';
    QFile ficheiro(Caminho(QStringLiteral("ZdLongo.dbf")));
    ASSERT_TRUE(ficheiro.open(QIODevice::WriteOnly));
    ficheiro.write(f);
    ficheiro.close();

    FicheiroDbf d;
    d.Abre(Caminho(QStringLiteral("ZdLongo.dbf")));
    ASSERT_EQ(d.Campos().size(), 2u);
    EXPECT_EQ(d.Campos()[0].tamanho, 300);
    ASSERT_TRUE(d.LeSeguinte());
    EXPECT_EQ(d.Texto(0), QString::fromLatin1(longo));
    EXPECT_EQ(d.Texto(1), QStringLiteral("X1"));
}

// Only regular files are opened: a fifo would hold the copy for ever in its
// open, a folder is no file. Each is refused by its own name, saying what it is.
TEST_F(FicheiroDbfTeste, SoFicheirosNormaisSaoAbertos)
{
    struct Caso {
        const char *nome;
        bool fifo; // else a folder
        const char *pedido;
        const char *motivo;
    };
    const Caso casos[] = {
        {"ZdFifo.dbf", true, "ZDFIFO.DBF", "fifo"},
        {"ZDXX01.DBF", false, "ZDXX01.dbf", "pasta"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray nativo = QFile::encodeName(Caminho(QString::fromLatin1(c.nome)));
        ASSERT_EQ(c.fifo ? ::mkfifo(nativo.constData(), 0600) : ::mkdir(nativo.constData(), 0700), 0);
        // Should an open wait on the fifo, writers that come and go let it go on.
        std::atomic<bool> feito{false};
        std::thread vigia([&] {
            for (int i = 0; !feito; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (i >= 200 && c.fifo) {
                    const int fd = ::open(nativo.constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0)
                        ::close(fd);
                }
            }
        });
        PastaDbf pasta;
        pasta.Abre(this->pasta.path());
        FicheiroDbf f;
        QString erro;
        try {
            pasta.AbreFicheiro(f, QString::fromLatin1(c.pedido));
        } catch (const ErroBD &e) {
            erro = e.Descricao();
        }
        EXPECT_EQ(ContaRegistos(pasta, QString::fromLatin1(c.pedido), QString()), 0);
        feito = true;
        vigia.join();
        EXPECT_TRUE(erro.contains(QString::fromLatin1(c.nome))) << erro.toStdString();
        EXPECT_TRUE(erro.contains(QString::fromLatin1(c.motivo))) << erro.toStdString();
    }
}

TEST_F(FicheiroDbfTeste, PastaInexistenteDaErro)
{
    PastaDbf pasta;
    EXPECT_THROW(pasta.Abre(Caminho(QStringLiteral("nao-existe"))), ErroBD);
    EXPECT_THROW(pasta.Abre(QString()), ErroBD);
}

} // namespace
