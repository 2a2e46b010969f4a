// A run of "Passo 3" that an error ends before or during its rows names
// every row ticked that it leaves unconverted, whichever order it ran them in
// (an unfinished row runs first) and whatever ended it: in its box, on top of
// the report's box and at the end of the report's file; the unfinished row's
// report line is there too.
#include "ListaCompletaTeste.h"

#include "app/Comandos.h"
#include "common/Relatorio.h"
#include "db/EsperaBloqueio.h"
#include "exactlyonce/ConverterDeNovo.h"
#include "exactlyonce/LinhasPorConcluir.h"

#include <functional>

namespace {

using Icone = JanelaConversor::Icone;

class LinhasNomeadas : public ListaCompletaTeste {
protected:
    void PorConcluir(const QString &chave)
    {
        PreparaLinhasPorConverter(destino);
        RegistaInicioLinha(destino, chave);
        destino.ConfirmaGrupo();
    }
};

QString Aspas(const QStringList &linhas)
{
    QStringList r;
    for (const QString &l : linhas)
        r << QLatin1Char('"') + l.trimmed() + QLatin1Char('"');
    return r.join(QStringLiteral(", "));
}

TEST_F(LinhasNomeadas, CadaLinhaMarcadaPorConverterENomeada)
{
    const QString interrompida = QStringLiteral(": a sua conversão foi interrompida antes do fim; converta-a de novo, até "
                                                "ao fim, antes das outras linhas.");
    QStringList todas;
    for (const auto &l : janela.tabelas)
        todas << l.texto;
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        std::set<int> marcadas;
        QString box;         // how the box's first paragraph ends
        QString naLinha;     // what the report's last line says of the rows
        QString porConcluir; // the unfinished row whose report line stands above the last, if any
    };
    const QString semStaging = QStringLiteral("a base de dados \"ZD_Orvan01\" não existe neste servidor; ");
    Ligacao outra;
    const Caso casos[] = {
        {"row 16 unfinished, rows 1, 2 and 16 ticked, the staging database absent",
         [this] { PorConcluir(QStringLiteral("MOVFORNECE")); }, {0, 1, 15},
         semStaging + QStringLiteral("as linhas \"Tabela de Formas de Pagamento\", \"Tabela de Descontos (Tabelados)\" e "
                                     "\"Movimentos de Fornecedores/Produtos\" não foram convertidas."),
         QString(), QStringLiteral("Movimentos de Fornecedores/Produtos")},
        {"row 3 unfinished, all 31 ticked, the staging database absent",
         [this] { PorConcluir(QStringLiteral("TABVENDEDOR")); },
         [] {
             std::set<int> s;
             for (int i = 0; i < 31; ++i)
                 s.insert(i);
             return s;
         }(),
         semStaging + QStringLiteral("as linhas ") + Aspas(todas.mid(0, 30)) + QStringLiteral(" e ")
             + Aspas({todas.last()}) + QStringLiteral(" não foram convertidas."),
         QString(), QStringLiteral("Tabela de Vendedores")},
        {"rows 3 and 9 ticked, the target locked at row 3",
         [this, &outra] {
             Vendedores(QStringLiteral("  Nome varchar(40)\n"));
             outra.Abre(Servidor(), NomeDestino(), QStringLiteral("sa"), QString(), 30, 15);
             outra.IniciaTransaccao();
             outra.Executa(QStringLiteral("insert into TabPostal (Codigo, Descricao) values ('1000', 'Lisboa')"));
         },
         {2, 8},
         QStringLiteral("a linha \"Tabela de Vendedores\" não foi concluída; execute-a de novo quando a base de dados "
                        "ficar livre. A linha \"Fichas de Fornecedores (Outros Credores)\" não foi convertida."),
         QStringLiteral("A linha \"Fichas de Fornecedores (Outros Credores)\" não foi convertida."), QString()},
        {"rows 3 and 7 ticked, a column row 3 reads missing from its source",
         [this] { Vendedores(QString()); }, {2, 6},
         QStringLiteral("A linha \"Tabela de Vendedores\" não foi concluída; a linha \"Fichas de Clientes\" não foi "
                        "convertida."),
         QStringLiteral("A linha \"Fichas de Clientes\" não foi convertida."), QString()},
    };
    struct Limite {
        int antes;
        ~Limite() { DefineLimiteEsperaBloqueio(antes); }
    } limite{DefineLimiteEsperaBloqueio(400)};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        Marca(c.marcadas);
        janela.mensagens.clear();
        janela.relatorio.clear();
        const qsizetype antes = LinhasFicheiroRelatorio().size();

        ExecutaConversao();
        if (outra.EstaAberta()) {
            outra.AnulaTransaccao();
            outra.Fecha();
        }

        ASSERT_FALSE(janela.mensagens.empty());
        const JanelaFalsa::MensagemVista &fim = janela.mensagens.back();
        EXPECT_EQ(fim.icone, Icone::Erro);
        EXPECT_TRUE(fim.texto.section(QStringLiteral("\n\n"), 0, 0).endsWith(c.box)) << fim.texto.toStdString();
        const QString linha = janela.LinhasRelatorio().value(0);
        EXPECT_TRUE(linha.startsWith(QStringLiteral("Execução Terminada com Erro-> "))) << linha.toStdString();
        // A connection that did not open: the box's words; an error: its own, then the rows.
        EXPECT_TRUE(c.naLinha.isEmpty() ? linha.contains(c.box) : linha.endsWith(c.naLinha)) << linha.toStdString();
        const QStringList ficheiro = LinhasFicheiroRelatorio().mid(antes);
        ASSERT_FALSE(ficheiro.isEmpty());
        EXPECT_EQ(ficheiro.last().toStdString(), linha.toStdString());
        if (!c.porConcluir.isEmpty()) {
            const QString pedido = QStringLiteral("Converter de Novo-> ") + c.porConcluir + interrompida;
            EXPECT_TRUE(janela.LinhasRelatorio().contains(pedido)) << janela.relatorio.toStdString();
            EXPECT_TRUE(ficheiro.contains(pedido)) << ficheiro.join(QLatin1Char('\n')).toStdString();
        }
        // The next case's target starts without an unfinished row.
        destino.Executa(QStringLiteral("delete from LinhasPorConverter"));
        destino.ConfirmaGrupo();
    }
}

} // namespace
