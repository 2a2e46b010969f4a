// Text of a DOS file that Windows-1252 cannot hold (box drawing, a dotless
// i, a double low line): the staging copy names each such value, with its
// staging table, NumRegisto, field and value; the embedded engine keeps it.
#include "app/Comandos.h"
#include "support/EscritorDbf.h"
#include "support/ServidorTeste.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

QString U(const char *texto) { return QString::fromUtf8(texto); }

class PaginaCodigoCopiaTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        ASSERT_TRUE(fontes.isValid());
        janela.caminho = fontes.path();
        Escreve(QStringLiteral("ZdTb10.dbf"), {{"CODI", 'C', 3}}, {{QStringLiteral("G1")}});
        Escreve(QStringLiteral("ZdTb11.dbf"), {{"CODI", 'C', 3}}, {{QStringLiteral("F1")}});
        Escreve(QStringLiteral("ZdPr03.dbf"), {{"CLIE", 'C', 10}, {"NUM1", 'C', 2}, {"NUM2", 'C', 2}, {"NUM3", 'C', 2}},
                {{QStringLiteral("C1"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}});
    }

    void Escreve(const QString &nome, const std::vector<CampoTeste> &campos, const std::vector<LinhaTeste> &linhas,
                 const OpcoesDbf &opcoes = {})
    {
        EscreveDbf(QDir(fontes.path()).filePath(nome), campos, linhas, opcoes);
    }

    QTemporaryDir fontes;
};

TEST_F(PaginaCodigoCopiaTeste, ValorQueAPaginaNaoGuardaENomeado)
{
    struct Linha {
        const char *codi, *nome;
        bool apagada;
    };
    // The second record is deleted: the staging rows are numbered without it.
    const Linha linhas[] = {
        {"A1", "Conceição Ç ñ", false}, // every character held by 1252
        {"A2", "─apagado─", true},
        {"A3", "Caixa ─┼─ ║", false},
        {"A4", "Ilıdio", false},
        {"B‗5", "Nome", false},
        {"A6", "dois ‗ e ı", false},
    };
    std::vector<LinhaTeste> dbf;
    OpcoesDbf opcoes{0x02, {}}; // DOS code page 850
    for (const Linha &l : linhas) {
        if (l.apagada)
            opcoes.apagados.push_back(static_cast<int>(dbf.size()));
        dbf.push_back({Codifica(U(l.codi), "CP850"), Codifica(U(l.nome), "CP850")});
    }
    Escreve(QStringLiteral("ZdCl01.dbf"), {{"CODI", 'C', 5}, {"NOME", 'C', 30}}, dbf, opcoes);
    janela.ficheiros = QDir(fontes.path()).entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name);

    ConverteDbfParaSql();

    ASSERT_FALSE(janela.mensagens.empty());
    EXPECT_EQ(janela.mensagens.back().texto, QStringLiteral("Fim de Conversão de DBF para SQL"));
    const QString prefixo = QStringLiteral("Carácter fora da Página de Código 1252 (copiado sem alteração na base de "
                                           "dados embebida)-> ");
    QStringList esperadas;
    for (const char *l : {"ZDCL01, NumRegisto 2, campo NOME: \"Caixa ─┼─ ║\"", "ZDCL01, NumRegisto 3, campo NOME: \"Ilıdio\"",
                          "ZDCL01, NumRegisto 4, campo CODI: \"B‗5\"", "ZDCL01, NumRegisto 5, campo NOME: \"dois ‗ e ı\""})
        esperadas.prepend(prefixo + U(l)); // the newest on top
    EXPECT_EQ(janela.LinhasRelatorio(), esperadas);

    // The embedded engine keeps each value as the file holds it.
    CriaStaging();
    for (int n = 1; n <= 5; ++n) {
        const QString nome = Valor(staging, QStringLiteral("select NOME from ZDCL01 where NumRegisto=%1").arg(n)).toString();
        const int indice = n == 1 ? 0 : n; // the deleted record is not copied
        EXPECT_EQ(nome, U(linhas[indice].nome)) << n;
    }
}

} // namespace
