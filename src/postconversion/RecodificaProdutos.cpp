// The two product recodings of "Passo 5": one frame (confirmation, one
// transaction, the report table, each product's new code carried into its
// movement lines and delivery-note history), and a rule for each.
#include "postconversion/ComandosPosConversao.h"

#include "common/AcessoDados.h"
#include "common/DefinicaoGeral.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "common/RelatorioComando.h"
#include "common/Texto.h"
#include "db/Esquema.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/DatasPrecosProdutos.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "postconversion/CustoMedio.h"
#include "postconversion/PosConversao.h"
#include "postconversion/RecodificaProdutos.h"

#include <exception>
#include <optional>

namespace {

using Icone = JanelaConversor::Icone;

// What each recoding says of its own.
class Recodificacao {
public:
    virtual ~Recodificacao() = default;
    // Before the transaction; false ends the command with nothing changed.
    virtual bool Verifica(Ligacao &) { return true; }
    // The condition on Produtos that selects the products, and its values.
    virtual QString Condicao(const Dialecto &d) const = 0;
    virtual QVariantList Parametros() const = 0;
    // The product's new code; none when it is left as it is.
    virtual std::optional<QString> NovoCodigo(Ligacao &trabalho, const QString &antigo) = 0;
    virtual void Mensagens(JanelaConversor &j) = 0;
};

bool CodigoOcupado(Ligacao &ligacao, const QString &codigo)
{
    Registos r;
    r.Abre(ligacao, QStringLiteral("Select Codigo from Produtos where Codigo=?"), Registos::Modo::Leitura, {codigo});
    return !r.Fim();
}

} // namespace

QString SqlCriaProdutosRecodificados(const Dialecto &d)
{
    const DefinicaoTabela t = LeDefinicaoTabela(QStringLiteral("ProdutosRecodificados\n"
                                                               "  NumRegisto identity\n"
                                                               "  CodigoAntigo varchar(15)\n"
                                                               "  CodigoNovo varchar(15)\n"
                                                               "  Descricao varchar(50)\n"
                                                               "  DataSys datetime\n"));
    QString sql = SqlCriaTabela(d, t);
    const QString cria = QStringLiteral("CREATE TABLE ");
    if (d.EhSqlite())
        return sql.replace(0, cria.size(), QStringLiteral("CREATE TABLE IF NOT EXISTS "));
    return cria + QStringLiteral("[dbo].") + sql.mid(cria.size()) + QStringLiteral(" ON [PRIMARY]");
}

namespace {

void Recodifica(Ligacao &trabalho, Recodificacao &regra)
{
    // Created on the first run, inside the transaction; a failure is that it exists.
    ExecutaSQL(trabalho, SqlCriaProdutosRecodificados(trabalho.dialecto()));
    // Each product's code is rewritten in the delivery-note history by the
    // database's own comparison of codes: without an index on the code every
    // product would read the whole history. MovProduto has one of its own.
    CriaIndiceEmFalta(trabalho, QStringLiteral("ZD_HistoricoGuias_Codigo"), QStringLiteral("HistoricoGuias"),
                      {QStringLiteral("Codigo")});
    // The selection is read whole first: a product recoded never comes round again.
    Registos produtos;
    produtos.Abre(trabalho,
                  QStringLiteral("Select * from Produtos where ") + regra.Condicao(trabalho.dialecto()) + QStringLiteral(" order by Codigo"),
                  Registos::Modo::Actualizacao, regra.Parametros());
    CodigosDatasPrecos precos(trabalho);
    for (; !produtos.Fim(); produtos.MoveSeguinte()) {
        const QString antigo = Texto(produtos.Valor(QStringLiteral("Codigo")));
        const std::optional<QString> novo = regra.NovoCodigo(trabalho, antigo);
        if (!novo)
            continue;
        produtos.DefineValor(QStringLiteral("Codigo"), *novo);
        produtos.DefineValor(QStringLiteral("CodigoproForneceExterno"), *novo);
        produtos.Actualiza();
        trabalho.Executa(QStringLiteral("Update MovProduto set Codigo=? where Codigo=?"), {*novo, antigo});
        trabalho.Executa(QStringLiteral("Update HistoricoGuias set Codigo=? where Codigo=?"), {*novo, antigo});
        precos.Recodifica(antigo, *novo);
        trabalho.Executa(QStringLiteral("Insert into ProdutosRecodificados (CodigoAntigo, CodigoNovo, Descricao, DataSys) "
                                        "values (?, ?, ?, GetDate())"),
                         {antigo, *novo, produtos.Valor(QStringLiteral("Descricao"))});
    }
    produtos.Fecha();
}

void ExecutaRecodificacao(Recodificacao &regra, const QString &comando)
{
    const RelatorioComando relatorio(comando);
    JanelaConversor &j = frmConversor();
    if (!j.Pergunta(QStringLiteral("Confirma o Processamento?")))
        return;
    Ligacao verificacao, trabalho;
    try {
        if (!AbreDestino(verificacao, 120, 60))
            return;
        if (!AbreDestino(trabalho, 120, 60)) {
            verificacao.Fecha();
            return;
        }
        if (!ExigeLinhasConcluidas(verificacao, comando, QStringLiteral("RECODIFICACAO")) || !regra.Verifica(verificacao)) {
            verificacao.Fecha();
            trabalho.Fecha();
            return;
        }
        trabalho.IniciaTransaccao();
        Recodifica(trabalho, regra);
        trabalho.ConfirmaTransaccao();
        verificacao.Fecha();
        trabalho.Fecha();
        regra.Mensagens(j);
    } catch (const std::exception &e) {
        // Nothing of the run stays, the report table's creation included.
        if (trabalho.EmTransaccao()) {
            try {
                trabalho.AnulaTransaccao();
            } catch (const std::exception &) {
            }
        }
        verificacao.Fecha();
        trabalho.Fecha();
        TerminaComErro(e, Icone::Exclamacao, QStringLiteral("ERRO"));
    }
}

// Products whose code begins with 26 to 29 get the next free numbers,
// filled with zeros to the width the company cuts such codes to.
class Recodifica26a29 : public Recodificacao {
public:
    bool Verifica(Ligacao &ligacao) override
    {
        QVariant controlo, preco, quantidade;
        {
            Registos r;
            r.Abre(ligacao, QStringLiteral("Select ControlOficial, PrefixoPrecoCorte1, PrefixoQuantCorte1 from ParamGeral"));
            if (!r.Fim()) {
                controlo = r.Valor(0);
                preco = r.Valor(1);
                quantidade = r.Valor(2);
            }
        }
        // Without settings the company is not set up for official control either.
        if (controlo.isNull() || Montante::DeVariant(controlo) != Montante(1)) {
            TerminaAntesDoInicio(QStringLiteral("Esta empresa não está configurada para trabalhar com o controlo "
                                                "oficial (códigos de produtos)!"),
                                 Icone::Exclamacao);
            return false;
        }
        if (preco.isNull() != quantidade.isNull() || preco.toString() != quantidade.toString()) {
            TerminaAntesDoInicio(
                QStringLiteral("O código do produto não está a ser cortado de forma identica nos 26/27/28/29!"),
                Icone::Exclamacao);
            return false;
        }
        largura_ = static_cast<int16_t>(InteiroDaDefinicao(
            preco, QStringLiteral("PrefixoPrecoCorte1"),
            QStringLiteral("um número inteiro, o comprimento a que são cortados os códigos de produtos"), -32768, 32767));
        return true;
    }
    QString Condicao(const Dialecto &d) const override
    {
        const QString inicio = d.ComColacao(QStringLiteral("substring(Codigo,1,2)"));
        return inicio + QStringLiteral(">='26' and ") + inicio + QStringLiteral("<='29'");
    }
    QVariantList Parametros() const override { return {}; }
    std::optional<QString> NovoCodigo(Ligacao &trabalho, const QString &) override
    {
        QString candidato;
        QString zero = QStringLiteral("0");
        do
            candidato = PreencheTexto(QString::number(++sequencia_), largura_, zero, true);
        while (CodigoOcupado(trabalho, candidato));
        return candidato;
    }
    void Mensagens(JanelaConversor &j) override
    {
        j.MensagemFinal(QStringLiteral("Foi criada a tabela [ProdutosRecodificados] para relatório dos produtos recodificados"),
                        Icone::Informacao);
    }

private:
    int16_t largura_ = 0;
    qint64 sequencia_ = 0;
};

// Products whose code begins with the typed digits lose them, the rest
// filled with zeros when asked.
class RetiraDigitos : public Recodificacao {
public:
    explicit RetiraDigitos(JanelaConversor &j)
        : prefixo_(j.DigitosRetirar().trimmed()), zerar_(j.ZerarCodigoResultante() == 1),
          largura_(static_cast<int16_t>(NumeroInicial16(QVariant(j.NumeroZeros())).value_or(0)))
    {
    }
    QString Condicao(const Dialecto &d) const override
    {
        return d.ComColacao(QStringLiteral("substring(Codigo,1,?)")) + QStringLiteral("=?");
    }
    QVariantList Parametros() const override { return {static_cast<int>(prefixo_.size()), prefixo_}; }
    std::optional<QString> NovoCodigo(Ligacao &trabalho, const QString &antigo) override
    {
        QString novo = antigo.mid(prefixo_.size());
        // A code that is the prefix alone would be left empty (or zeros).
        if (novo.trimmed().isEmpty()) {
            todos_ = false;
            return std::nullopt;
        }
        if (zerar_) {
            QString zero = QStringLiteral("0");
            novo = PreencheTexto(novo, largura_, zero, true);
        }
        if (CodigoOcupado(trabalho, novo)) {
            todos_ = false;
            return std::nullopt;
        }
        algum_ = true;
        return novo;
    }
    void Mensagens(JanelaConversor &j) override
    {
        if (!algum_) {
            j.MensagemFinal(QStringLiteral("Não foi alterado qualquer produto!"), Icone::Exclamacao);
            return;
        }
        j.MensagemFinal(QStringLiteral("Foi criada a tabela [ProdutosRecodificados] para relatório dos produtos alterados"),
                        Icone::Informacao);
        j.MensagemFinal(todos_ ? QStringLiteral("Todos os produtos foram alterados com sucesso.")
                               : QStringLiteral("Nem todos os produtos foram alterados com sucesso."),
                        Icone::Informacao);
    }

private:
    QString prefixo_;
    bool zerar_;
    int16_t largura_;
    bool algum_ = false;
    bool todos_ = true;
};

} // namespace

void RecodificaProdutos26a29()
{
    Recodifica26a29 regra;
    ExecutaRecodificacao(regra, QStringLiteral("Passo 5, Recodificar 26/27/28/29"));
}

void RetiraDigitosCodigoProduto()
{
    // The fields are read before the question.
    RetiraDigitos regra(frmConversor());
    ExecutaRecodificacao(regra, QStringLiteral("Passo 5, Retirar Dígitos"));
}
