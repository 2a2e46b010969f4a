// The movement history and the opening balances (rows 15 to 31 of the table
// list) interrupted at a commit, the way SQLite tests its I/O: the database
// layer fails the Nth commit as a crash would, and the rows are run again,
// with and without the delete option. Whatever N, the target ends as a run
// that was never interrupted left it: no row lost, none doubled.
#include "app/Comandos.h"
#include "common/Definicoes.h"
#include "common/Janela.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/JanelaFalsa.h"

#include "EmpresaExemplo.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

const QString Base = QStringLiteral("Orvan01");

struct LinhaLista {
    const char16_t *texto, *destino;
};

// The table list as the window shows it.
const LinhaLista Mestres[] = {
    {u"Tabela de Formas de Pagamento", u"PagaComo"},
    {u"Tabela de Descontos (Tabelados)", u"TabDescontosTabelados"},
    {u"Tabela de Vendedores", u"TabVendedor"},
    {u"Tabela de Bancos/Contas", u"Bancos"},
    {u"Tabela de Caixa", u"Caixas"},
    {u"Tabela de Famílias de Clientes", u"TabFamCli"},
    {u"Fichas de Clientes", u"Clientes"},
    {u"Fichas de Fornecedores", u"Fornece"},
    {u"Fichas de Fornecedores (Outros Credores) ", u"ForneceOC"},
    {u"Tabela de Grupos de Produtos", u"TabGrupoPro"},
    {u"Tabela de Famílias de Produtos", u"TabFamPro"},
    {u"Fichas de Produtos", u"Produtos"},
    {u"Tabela de Unidades (de acordo com as Fichas de Produtos", u"TabUnidades"},
    {u"Tabela de Tipos de Movimento", u"TabTipoMov"},
};
const LinhaLista Historico[] = {
    {u"Movimentos de Clientes/Produtos", u"MovCliente"},
    {u"Movimentos de Fornecedores/Produtos", u"MovFornece"},
    {u"Movimentos de Outros Credores ", u"MovFornece_OC"},
    {u"Movimentos de Bancos e Pré-Datados", u"MovBanco"},
    {u"Movimentos de Caixa", u"MovCaixa"},
    {u"Movimentos de Produtos - Directos", u"MovProduto"},
    {u"Movimentos - Atribuições de Clientes", u"MovCliente_Atribui"},
    {u"Movimentos - Atribuições de Fornecedores", u"MovFornece_Atribui"},
    {u"Movimentos - Atribuições de Outros Crédores", u"MovForneceOC_Atribui"},
    {u"Movimentos - Guias de Remessa", u"MovProduto_Guias"},
    {u"Movimentos de Produtos não Convertidos (Inconsist.)", u"MovProduto_Inconsistencia"},
    {u"Saldos Iniciais de Clientes", u"ZdCl02"},
    {u"Saldos Iniciais de Fornecedores", u"ZdFr02"},
    {u"Saldos Iniciais de Fornecedores (Outros Credores)", u"ZdOc02"},
    {u"Saldos Iniciais de Produtos", u"ZdPr02"},
    {u"Saldos Iniciais de Caixa", u"ZdCx02"},
    {u"Saldos Iniciais de Bancos", u"ZdBc02"},
};

// The consultant at the window: Yes to every question, 23 for the VAT rate
// the target's table lacks.
class Consultor : public JanelaFalsa {
protected:
    QString MostraPedeTexto(const QString &pergunta, const QString &titulo, const QString &defeito) override
    {
        JanelaFalsa::MostraPedeTexto(pergunta, titulo, defeito);
        return QStringLiteral("23");
    }
};

struct Execucao {
    QStringList relatorio;
    QStringList mensagens;
    bool erro = false;
};

Execucao Executa(const QString &pasta, const LinhaLista *linhas, std::size_t n, bool eliminar)
{
    Consultor j;
    j.servidor = QStringLiteral("sqlite:") + pasta;
    j.baseDados = Base;
    j.eliminar = eliminar ? 1 : 0;
    for (std::size_t i = 0; i < n; ++i)
        j.tabelas.push_back({QString::fromUtf16(linhas[i].texto), QString::fromUtf16(linhas[i].destino), true});
    DefineJanela(&j);
    TamCodCliente = TamCodFornece = TamCodProduto = 0;
    ExecutaConversao();
    DefineJanela(nullptr);
    Execucao e;
    e.relatorio = j.LinhasRelatorio();
    for (const auto &m : j.mensagens) {
        e.mensagens << m.texto;
        e.erro = e.erro || m.icone == JanelaConversor::Icone::Erro;
    }
    return e;
}

template <std::size_t N>
Execucao Executa(const QString &pasta, const LinhaLista (&linhas)[N], bool eliminar)
{
    return Executa(pasta, linhas, N, eliminar);
}

void CopiaPasta(const QString &origem, const QString &destino)
{
    QDir(destino).removeRecursively();
    QDir().mkpath(destino);
    for (const QString &f : QDir(origem).entryList(QDir::Files))
        QFile::copy(QDir(origem).filePath(f), QDir(destino).filePath(f));
}

// Every row of every target table as text, sorted, the program's own record
// aside. Left out: what differs between two runs of the same rows by nature
// (the identities, the times of writing, the GUIDs). Where the delete option
// took place, also the numbers the target gives from its series (suppliers'
// and other creditors' documents, the opening documents, and what names
// them), which a run again moves on, and the prices a stock exit copies from
// the product as it stands when the line is posted.
using Fotografia = std::map<QString, QStringList>;

Fotografia Fotografa(const QString &pasta, bool renumerado)
{
    Ligacao destino;
    destino.Abre(QStringLiteral("sqlite:") + pasta, Base, QStringLiteral("sa"), QString(), 30, 15);
    QSet<QString> abertura;
    {
        Registos p;
        p.Abre(destino, QStringLiteral("select TipoSICliD, TipoSICliC, TipoSIForD, TipoSIForC, TipoSIPro, TipoSICaiD, "
                                       "TipoSICaiC, TipoSIBanD, TipoSIBanC from ParamGeral"));
        for (int i = 0; !p.Fim() && i < p.NumeroCampos(); ++i)
            abertura.insert(p.Valor(i).toString());
    }
    const QStringList sempre = {QStringLiteral("NumRegisto"), QStringLiteral("DataSys"), QStringLiteral("Hora"),
                                QStringLiteral("Identifica")};
    const std::map<QString, QStringList> renumerados = {
        {QStringLiteral("MovProduto"), {QStringLiteral("UPCompra"), QStringLiteral("UPCusto"), QStringLiteral("PMCusto")}},
        {QStringLiteral("HistoricoGuias"), {QStringLiteral("UPCompra"), QStringLiteral("UPCusto"), QStringLiteral("PMCusto")}},
        {QStringLiteral("TabTipoMov"), {QStringLiteral("UltNumero")}},
        {QStringLiteral("MovFornece"), {QStringLiteral("Numero")}},
    };
    Fotografia f;
    QStringList tabelas = destino.BaseEscrita().tables(QSql::Tables);
    for (const QString &tabela : tabelas) {
        if (tabela.compare(QLatin1String("RegistosConvertidos"), Qt::CaseInsensitive) == 0
            || tabela.startsWith(QLatin1String("sqlite_")))
            continue;
        const QStringList fora = renumerado && renumerados.count(tabela) ? renumerados.at(tabela) : QStringList();
        QStringList &linhas = f[tabela];
        Registos r;
        r.Abre(destino, QStringLiteral("select * from ") + tabela);
        for (; !r.Fim(); r.MoveSeguinte()) {
            const QString tipo = r.TemCampo(QStringLiteral("Tipo")) ? r.Valor(QStringLiteral("Tipo")).toString() : QString();
            const QString cliFor = r.TemCampo(QStringLiteral("CliFor")) ? r.Valor(QStringLiteral("CliFor")).toString() : QString();
            QStringList valores;
            for (int i = 0; i < r.NumeroCampos(); ++i) {
                const QString nome = r.Campo(i).nome;
                if (sempre.contains(nome, Qt::CaseInsensitive) || fora.contains(nome, Qt::CaseInsensitive))
                    continue;
                const bool numeroDado =
                    renumerado
                    && ((nome.compare(QLatin1String("Numero"), Qt::CaseInsensitive) == 0
                         && (abertura.contains(tipo) || cliFor == QLatin1String("F")))
                        || (nome == QLatin1String("NumeroFor") && abertura.contains(tipo))
                        || ((nome == QLatin1String("Num0") || nome == QLatin1String("Num1"))
                            && tabela == QLatin1String("Atribui") && cliFor == QLatin1String("F")));
                valores << nome + QLatin1Char('=') + (numeroDado ? QString() : r.Valor(i).toString());
            }
            linhas << valores.join(QLatin1Char('|'));
        }
        std::sort(linhas.begin(), linhas.end());
    }
    return f;
}

QStringList Diferenca(const QStringList &a, const QStringList &b)
{
    QStringList r;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(r));
    return r;
}

// Empty when equal; otherwise, per table, a few rows lost and a few new.
std::string Compara(const Fotografia &esperada, const Fotografia &obtida)
{
    std::string r;
    for (const auto &[tabela, linhas] : esperada) {
        const auto it = obtida.find(tabela);
        const QStringList outra = it == obtida.end() ? QStringList() : it->second;
        const QStringList perdidas = Diferenca(linhas, outra), novas = Diferenca(outra, linhas);
        if (perdidas.isEmpty() && novas.isEmpty())
            continue;
        r += tabela.toStdString() + ": " + std::to_string(perdidas.size()) + " lost, " + std::to_string(novas.size())
             + " new\n";
        for (const QString &l : perdidas.mid(0, 3))
            r += "  - " + l.toStdString() + "\n";
        for (const QString &l : novas.mid(0, 3))
            r += "  + " + l.toStdString() + "\n";
    }
    return r;
}

// The lines of the first that the others do not hold.
QStringList EmFalta(const QStringList &esperadas, const QList<QStringList> &vistas)
{
    QSet<QString> todas;
    for (const QStringList &v : vistas)
        for (const QString &l : v)
            todas.insert(l);
    QStringList r;
    for (const QString &l : esperadas)
        if (!todas.contains(l))
            r << l;
    return r;
}

// The sample company copied into its staging database and its master rows
// converted, once per test program: what each interruption starts from.
class Empresa {
public:
    static Empresa &Uma()
    {
        static Empresa e;
        return e;
    }

    QString Pasta(const QString &nome) const { return pasta_.filePath(nome); }
    const QString &Mestres() const { return mestres_; }
    const QString &Dbf() const { return dbf_; }
    const Fotografia &Limpa(bool renumerado) const { return renumerado ? limpaRenumerada_ : limpa_; }
    const QStringList &RelatorioLimpo() const { return relatorio_; }
    int Confirmacoes() const { return confirmacoes_; }

private:
    Empresa()
    {
        dbf_ = pasta_.filePath(QStringLiteral("dbf"));
        mestres_ = pasta_.filePath(QStringLiteral("mestres"));
        EmpresaExemplo empresa;
        empresa.clientes = 40;
        empresa.fornecedores = 14;
        empresa.outrosCredores = 5;
        empresa.produtos = 40;
        empresa.Gera(dbf_, mestres_, Base);
        Copia(mestres_);
        const Execucao m = Executa(mestres_, ::Mestres, false);
        if (m.erro)
            throw std::runtime_error(m.mensagens.join(QLatin1Char('\n')).toStdString());

        const QString limpa = pasta_.filePath(QStringLiteral("limpa"));
        CopiaPasta(mestres_, limpa);
        Ligacao::SimulaQueda(0);
        const Execucao e = Executa(limpa, Historico, false);
        confirmacoes_ = Ligacao::ConfirmacoesContadas();
        Ligacao::FimDaQueda();
        if (e.erro)
            throw std::runtime_error(e.mensagens.join(QLatin1Char('\n')).toStdString());
        relatorio_ = e.relatorio;
        limpa_ = Fotografa(limpa, false);
        limpaRenumerada_ = Fotografa(limpa, true);
    }

public:
    // "Passo 2": the files copied into a fresh staging database.
    void Copia(const QString &servidor) const
    {
        Consultor j;
        j.servidor = QStringLiteral("sqlite:") + servidor;
        j.baseDados = Base;
        j.caminho = dbf_;
        j.ficheiros = QDir(dbf_).entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        DefineJanela(&j);
        ConverteDbfParaSql();
        DefineJanela(nullptr);
        if (j.mensagens.empty() || j.mensagens.back().texto != QStringLiteral("Fim de Conversão de DBF para SQL"))
            throw std::runtime_error("the staging copy failed");
    }

private:
    QTemporaryDir pasta_;
    QString dbf_, mestres_;
    Fotografia limpa_, limpaRenumerada_;
    QStringList relatorio_;
    int confirmacoes_ = 0;
};

// The commit points of one share of the test: every point when there are few
// enough, otherwise an even sample across the whole run.
constexpr int Partes = 8;
constexpr int PontosPorParte = 12;

std::vector<int> Pontos(int parte, int total)
{
    std::vector<int> todos;
    if (total <= Partes * PontosPorParte) {
        for (int n = 1; n <= total; ++n)
            todos.push_back(n);
    } else {
        const int amostra = Partes * PontosPorParte;
        for (int i = 0; i < amostra; ++i)
            todos.push_back(1 + static_cast<int>((static_cast<long long>(i) * (total - 1)) / (amostra - 1)));
    }
    std::vector<int> meus;
    for (std::size_t i = 0; i < todos.size(); ++i)
        if (static_cast<int>(i % Partes) == parte)
            meus.push_back(todos[i]);
    return meus;
}

class ConversaoInterrompida : public ::testing::TestWithParam<int> {};

TEST_P(ConversaoInterrompida, CadaConfirmacaoFalhadaEExecutadaDeNovo)
{
    const Empresa &empresa = Empresa::Uma();
    ASSERT_GT(empresa.Confirmacoes(), 0);
    const QString trabalho = empresa.Pasta(QStringLiteral("trabalho-%1").arg(GetParam()));
    const QString copia = empresa.Pasta(QStringLiteral("copia-%1").arg(GetParam()));
    for (int n : Pontos(GetParam(), empresa.Confirmacoes())) {
        SCOPED_TRACE("commit " + std::to_string(n) + " of " + std::to_string(empresa.Confirmacoes()));
        CopiaPasta(empresa.Mestres(), trabalho);
        Ligacao::SimulaQueda(n);
        const Execucao interrompida = Executa(trabalho, Historico, false);
        const bool caiu = Ligacao::Caiu();
        Ligacao::FimDaQueda();
        ASSERT_TRUE(caiu);
        EXPECT_TRUE(interrompida.erro) << interrompida.mensagens.join(QLatin1Char('\n')).toStdString();
        CopiaPasta(trabalho, copia);

        // Run again as it stands.
        const Execucao outra = Executa(trabalho, Historico, false);
        EXPECT_FALSE(outra.erro) << outra.mensagens.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
        const QStringList emFalta = EmFalta(empresa.RelatorioLimpo(), {interrompida.relatorio, outra.relatorio});
        EXPECT_TRUE(emFalta.isEmpty()) << emFalta.join(QLatin1Char('\n')).toStdString();

        // Run again with the delete option.
        const Execucao eliminada = Executa(copia, Historico, true);
        EXPECT_FALSE(eliminada.erro) << eliminada.mensagens.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Compara(empresa.Limpa(true), Fotografa(copia, true)), "");
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Partes, ConversaoInterrompida, ::testing::Range(0, Partes));

// A new copy of the same files: without the delete option nothing is written
// and the user is told why; with it, each row's data once.
TEST(ConversaoDeNovaCopia, SemEliminarNadaComEliminarUmaVez)
{
    const Empresa &empresa = Empresa::Uma();
    const QString trabalho = empresa.Pasta(QStringLiteral("nova-copia"));
    CopiaPasta(empresa.Mestres(), trabalho);
    const Execucao primeira = Executa(trabalho, Historico, false);
    ASSERT_FALSE(primeira.erro);
    empresa.Copia(trabalho);

    const Execucao sem = Executa(trabalho, Historico, false);
    EXPECT_FALSE(sem.erro) << sem.mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Compara(empresa.Limpa(false), Fotografa(trabalho, false)), "");
    const int avisos = static_cast<int>(std::count_if(sem.mensagens.begin(), sem.mensagens.end(), [](const QString &m) {
        return m.startsWith(QStringLiteral("Os ficheiros DBF foram copiados de novo"));
    }));
    EXPECT_EQ(avisos, static_cast<int>(std::size(Historico))) << sem.mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sem.relatorio.filter(QStringLiteral("Não Convertido-> Os ficheiros DBF foram copiados de novo")).size(),
              avisos);

    const Execucao com = Executa(trabalho, Historico, true);
    EXPECT_FALSE(com.erro) << com.mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Compara(empresa.Limpa(true), Fotografa(trabalho, true)), "");
}

} // namespace
