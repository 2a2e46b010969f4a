// The length a varchar(n) column takes, counted as the server counts it in
// the database's code page: bytes under a UTF-8 or double-byte collation,
// characters under a single-byte one; on the embedded engine, whose check
// follows the code page the server answers for (here the tests' model of
// SQL Server, under each driver), an over-long value is refused as any other.
#include "db/Esquema.h"
#include "db/ErroBD.h"
#include "db/ExecucaoOdbc.h"
#include "db/Ligacao.h"
#include "support/ModeloInstalado.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using ModeloSqlServer::Driver;

struct Caso {
    const char *texto;
    int pagina;
    bool cabe; // in a varchar(4)
};

const Caso Casos[] = {
    {"ação", 1252, true},          // four characters, one byte each
    {"acção", 1252, false},
    {"ação", 65001, false},        // six bytes in UTF-8
    {"acao", 65001, true},
    {"aç  ", 65001, true},         // trailing blanks aside, three bytes
    {"😀", 65001, true},           // four bytes
    {"😀a", 65001, false},
    {"中文", 936, true},           // two characters of two bytes
    {"中文字", 936, false},
    {"Łód", 936, true},            // characters GBK lacks: one byte each
    {"ŁŁód", 936, false},          // five bytes, two of them characters GBK lacks
    {"ação", 850, true},
};

TEST(ComprimentoNaPagina, ContaComoOServidor)
{
    for (const Caso &c : Casos) {
        const PaginaServidor pagina(c.pagina);
        const QString texto = QString::fromUtf8(c.texto);
        EXPECT_EQ(pagina.Comprimento(texto.trimmed()) <= 4, c.cabe) << c.texto << " " << c.pagina;
    }
}

// The start of a text that a varchar(n) holds: whole characters, as many as
// the page's count allows.
TEST(ComprimentoNaPagina, InicioQueCabe)
{
    const struct {
        const char *texto;
        int pagina, n;
        const char *inicio;
    } casos[] = {
        {"Kgº", 1252, 3, "Kgº"},
        {"Kgº", 65001, 3, "Kg"},   // º takes two bytes: not cut in two
        {"m´2", 65001, 3, "m´"},
        {"Descrição", 65001, 8, "Descriç"},
        {"Descrição", 65001, 7, "Descri"},
        {"a😀b", 65001, 5, "a😀"},
        {"a😀b", 65001, 4, "a"},
        {"a😀b", 1252, 2, "a😀"}, // characters, the pair one
        {"中文字", 936, 5, "中文"},
        {"abc", 1252, 0, ""},
        {"", 65001, 3, ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(PaginaServidor(c.pagina).Inicio(QString::fromUtf8(c.texto), c.n).toStdString(), std::string(c.inicio))
            << c.texto << " " << c.pagina << " " << c.n;
}

class ComprimentoNoMotor : public ::testing::TestWithParam<Driver> {};

TEST_P(ComprimentoNoMotor, ValorLongoRecusadoComoQualquerOutro)
{
    for (const Caso &c : Casos) {
        SCOPED_TRACE(std::string(c.texto) + " " + std::to_string(c.pagina));
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        ModeloInstalado modelo(GetParam());
        modelo.DefinePaginaCodigo(QStringLiteral("Docs"), c.pagina);
        const QString servidor = QStringLiteral("sqlite:") + pasta.path();
        {
            Ligacao master;
            master.Abre(servidor, QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
            master.CriaBaseDados(QStringLiteral("Docs"));
        }
        Ligacao l;
        l.Abre(servidor, QStringLiteral("Docs"), QStringLiteral("sa"), QString(), 30, 15);
        EXPECT_EQ(l.Propriedades().paginaCodigo, c.pagina);
        CriaTabela(l, LeDefinicaoTabela(QStringLiteral("Docs\n  Codigo varchar(4)\n")));
        auto insere = [&l](const QString &valor) -> std::optional<ErroBD> {
            try {
                l.Executa(QStringLiteral("insert into Docs (Codigo) values (?)"), {valor});
            } catch (const ErroBD &e) {
                return e;
            }
            return std::nullopt;
        };
        const auto longo = insere(QStringLiteral("ABCDE"));
        ASSERT_TRUE(longo.has_value());
        const auto erro = insere(QString::fromUtf8(c.texto));
        EXPECT_EQ(!erro.has_value(), c.cabe);
        if (erro) {
            EXPECT_EQ(erro->Numero(), longo->Numero()) << erro->Descricao().toStdString();
            EXPECT_EQ(erro->TipoErro(), longo->TipoErro());
        }
        EXPECT_NO_THROW(l.Fecha());
        EXPECT_EQ(modelo.Recusas().join(QLatin1Char('\n')).toStdString(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ComprimentoNoMotor, ::testing::Values(Driver::Microsoft, Driver::FreeTds),
                         [](const auto &info) { return std::string(ModeloSqlServer::NomeDriver(info.param)); });

} // namespace
