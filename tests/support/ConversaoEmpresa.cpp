#include "support/ConversaoEmpresa.h"

#include "allocations/ComandosAtribuicoes.h"
#include "app/Comandos.h"
#include "common/Definicoes.h"
#include "common/FicheiroRelatorio.h"
#include "common/Janela.h"
#include "db/Registos.h"
#include "postconversion/ComandosPosConversao.h"

#include "EmpresaExemplo.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace ConversaoEmpresa {

const LinhaLista Mestres[14] = {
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
const LinhaLista Historico[17] = {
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

QString Consultor::MostraPedeTexto(const QString &pergunta, const QString &titulo, const QString &defeito)
{
    JanelaFalsa::MostraPedeTexto(pergunta, titulo, defeito);
    return QStringLiteral("23");
}

Execucao Executa(const QString &pasta, const std::vector<const LinhaLista *> &marcadas, bool eliminar)
{
    Consultor j;
    j.servidor = QStringLiteral("sqlite:") + pasta;
    j.baseDados = Base;
    j.eliminar = eliminar ? 1 : 0;
    auto acrescenta = [&](const auto &lista) {
        for (const LinhaLista &l : lista)
            j.tabelas.push_back({QString::fromUtf16(l.texto), QString::fromUtf16(l.destino),
                                 std::find(marcadas.begin(), marcadas.end(), &l) != marcadas.end()});
    };
    acrescenta(Mestres);
    acrescenta(Historico);
    DefineJanela(&j);
    TamCodCliente = TamCodFornece = TamCodProduto = 0;
    ExecutaConversao();
    DefineJanela(nullptr);
    Execucao e;
    e.relatorio = j.LinhasRelatorio();
    e.avisos = j.avisosSeparadores;
    for (const auto &m : j.mensagens) {
        e.mensagens << m.texto;
        e.erro = e.erro || m.icone == JanelaConversor::Icone::Erro;
    }
    return e;
}

const LinhaLista &LinhaHistorico(std::u16string_view chave)
{
    for (const LinhaLista &l : Historico)
        if (chave == l.destino)
            return l;
    throw std::logic_error("no such row");
}

Execucao Executa(const QString &pasta, std::initializer_list<const char16_t *> chaves, bool eliminar)
{
    std::vector<const LinhaLista *> marcadas;
    for (const char16_t *chave : chaves)
        marcadas.push_back(&LinhaHistorico(chave));
    return Executa(pasta, marcadas, eliminar);
}

void CopiaPasta(const QString &origem, const QString &destino)
{
    QDir(destino).removeRecursively();
    QDir().mkpath(destino);
    for (const QString &f : QDir(origem).entryList(QDir::Files))
        QFile::copy(QDir(origem).filePath(f), QDir(destino).filePath(f));
}

Fotografia Fotografa(const QString &pasta, bool renumerado)
{
    Ligacao destino;
    destino.Abre(QStringLiteral("sqlite:") + pasta, Base, QStringLiteral("sa"), QString(), 30, 15);
    return ::Fotografa(destino, {true, renumerado});
}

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

void ExecutaPrecosPasso5(const QString &pasta)
{
    Consultor j;
    j.servidor = QStringLiteral("sqlite:") + pasta;
    j.baseDados = Base;
    DefineJanela(&j);
    RecalculaPMCProdutos();
    RecalculaPrecosCusto();
    DefineJanela(nullptr);
    // Each ends by its label alone; a message is an error.
    if (!j.mensagens.empty())
        throw std::runtime_error(j.mensagens.front().texto.toStdString());
}

void ExecutaPasso5(const QString &pasta)
{
    Consultor j;
    j.servidor = QStringLiteral("sqlite:") + pasta;
    j.baseDados = Base;
    DefineJanela(&j);
    PreencheCamposVazios();
    DefineJanela(nullptr);
    if (j.TextosMensagens() != QStringList{QStringLiteral("Verificação terminada.")})
        throw std::runtime_error(j.TextosMensagens().join(QLatin1Char('\n')).toStdString());
    ExecutaPrecosPasso5(pasta);
}

QStringList Recodifica(const QString &pasta, const char *digitos)
{
    Consultor j;
    j.servidor = QStringLiteral("sqlite:") + pasta;
    j.baseDados = Base;
    DefineJanela(&j);
    if (digitos) {
        j.digitosRetirar = QString::fromUtf8(digitos);
        j.zerarCodigoResultante = 0;
        RetiraDigitosCodigoProduto();
    } else {
        RecodificaProdutos26a29();
    }
    DefineJanela(nullptr);
    return j.TextosMensagens();
}

std::string ComparaAposPrecos(const QString &pasta, const QString &esperada)
{
    const QString copia = pasta + QStringLiteral("-esperada-apos-precos");
    CopiaPasta(esperada, copia);
    ExecutaPrecosPasso5(copia);
    ExecutaPrecosPasso5(pasta);
    const std::string r = Compara(Fotografa(copia, false), Fotografa(pasta, false));
    QDir(copia).removeRecursively();
    return r;
}

std::string ComparaComALimpaAposPrecos(const QString &pasta)
{
    const Fotografia &limpa = Empresa::Uma().LimpaAposPrecos();
    ExecutaPrecosPasso5(pasta);
    return Compara(limpa, Fotografa(pasta, false));
}

Atribuicoes LeAtribuicoes(const QString &pasta, const QString &cliFor)
{
    Ligacao destino;
    destino.Abre(QStringLiteral("sqlite:") + pasta, Base, QStringLiteral("sa"), QString(), 30, 15);
    const bool cliente = cliFor == QLatin1String("C");
    const QString tabela = cliente ? QStringLiteral("MovCliente") : QStringLiteral("MovFornece");
    const QString numero = cliente ? QStringLiteral("Numero") : QStringLiteral("NumeroFor");
    auto linhas = [&destino](const QString &sql, const QString &valor) {
        QStringList r;
        Registos q;
        q.Abre(destino, sql, Registos::Modo::Leitura, {valor});
        for (; !q.Fim(); q.MoveSeguinte()) {
            QStringList c;
            for (int i = 0; i < q.NumeroCampos(); ++i)
                c << q.Valor(i).toString();
            r << c.join(QLatin1Char('|'));
        }
        std::sort(r.begin(), r.end());
        return r;
    };
    Atribuicoes a;
    a.ligacoes = linhas(QStringLiteral("select a.Terceiro, a.Tipo0, a.Ano0, d0.%2, a.Data0, a.Tipo1, a.Ano1, d1.%2, a.Data1, "
                                       "a.Avalor from Atribui a left join %1 d0 on d0.Tipo=a.Tipo0 and d0.Ano=a.Ano0 and "
                                       "d0.Numero=a.Num0 left join %1 d1 on d1.Tipo=a.Tipo1 and d1.Ano=a.Ano1 and "
                                       "d1.Numero=a.Num1 where a.CliFor=?")
                            .arg(tabela, numero),
                        cliFor);
    a.saldos = linhas(QStringLiteral("select Codigo, Tipo, Ano, %2, Data, SaldoDoc from %1 where Codigo<>?").arg(tabela, numero),
                      QString());
    for (const QString &l : a.ligacoes)
        if (l.split(QLatin1Char('|')).at(3).isEmpty() || l.split(QLatin1Char('|')).at(7).isEmpty())
            ++a.orfas;
    return a;
}

void AtribuiPorAntiguidade(const QString &pasta, JanelaConversor::Terceiros lado, const QString &codigo)
{
    Consultor j;
    j.servidor = QStringLiteral("sqlite:") + pasta;
    j.baseDados = Base;
    j.codigoAtribuicao[JanelaFalsa::Indice(lado)] = codigo;
    DefineJanela(&j);
    if (lado == JanelaConversor::Terceiros::Clientes)
        AtribuiPorAntiguidadeClientes();
    else
        AtribuiPorAntiguidadeFornecedores();
    DefineJanela(nullptr);
    if (j.TextosMensagens() != QStringList{QStringLiteral("Processo Concluído")})
        throw std::runtime_error(j.TextosMensagens().join(QLatin1Char('\n')).toStdString());
}

QStringList LinhasDoFicheiro(const QString &pasta)
{
    QFile f(CaminhoFicheiroRelatorio(QStringLiteral("sqlite:") + pasta, Base));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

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

Empresa &Empresa::Uma()
{
    static Empresa e;
    return e;
}

Empresa::Empresa()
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
    const Execucao m = Executa(mestres_, ConversaoEmpresa::Mestres, false);
    if (m.erro)
        throw std::runtime_error(m.mensagens.join(QLatin1Char('\n')).toStdString());

    const QString limpa = pastaLimpa_ = pasta_.filePath(QStringLiteral("limpa"));
    CopiaPasta(mestres_, limpa);
    GruposPequenos grupos;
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

const Fotografia &Empresa::LimpaAposPrecos() const
{
    if (!limpaAposPrecos_) {
        const QString pasta = Pasta(QStringLiteral("limpa-apos-precos"));
        CopiaPasta(pastaLimpa_, pasta);
        ExecutaPrecosPasso5(pasta);
        limpaAposPrecos_ = Fotografa(pasta, false);
    }
    return *limpaAposPrecos_;
}

void Empresa::Copia(const QString &servidor) const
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

} // namespace ConversaoEmpresa
