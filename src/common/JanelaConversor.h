#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// What the conversion routines use of the window frmConversor. The Qt window
// implements it; the tests implement it with a recording fake. The routines
// never include QtWidgets.
class JanelaConversor {
public:
    enum class Icone { Nenhum, Informacao, Exclamacao, Erro, Pergunta };
    enum class Botoes { Ok, SimNao };

    // Title of a message box that is given none of its own.
    static QString TituloPrograma() { return QStringLiteral("Pontrel"); }

    virtual ~JanelaConversor() = default;

    // "Passo 2": the connection fields (DadosLigacaoSQL) and the other fields.
    virtual QString Servidor() const = 0;
    virtual QString BaseDados() const = 0;
    virtual QString Login() const = 0;
    virtual QString Password() const = 0;
    virtual QString CodigoProdutoSubstituto() const = 0; // txtProdutoNaoEncontrado
    virtual QString Caminho() const = 0;                 // txtCaminho

    // flsFicheiros: the files it lists, and selecting one of them.
    virtual QStringList Ficheiros() const = 0;
    virtual void SeleccionaFicheiro(int indice) = 0;

    // "Passo 3": chkDeleteTabDetino (1 when ticked) and the table list.
    virtual int Eliminar() const = 0;
    virtual int NumeroLinhasTabelas() const = 0;
    virtual QString TextoLinhaTabelas(int linha) const = 0;   // column "Tabelas"
    virtual QString DestinoLinhaTabelas(int linha) const = 0; // column "Destino"
    virtual bool LinhaTabelasMarcada(int linha) const = 0;
    virtual void SeleccionaLinhaTabelas(int linha) = 0;       // selected and scrolled into view

    // Progress bar prgBarra.
    virtual void DefineMaximoBarra(int maximo) = 0;
    virtual int MaximoBarra() const = 0;
    virtual void DefineValorBarra(int valor) = 0;
    virtual int ValorBarra() const = 0;
    virtual void RepintaBarra() = 0;
    void AvancaBarra() { DefineValorBarra(ValorBarra() + 1); RepintaBarra(); }

    // lblStatus and txtRelatorio of "Passo 3".
    virtual void DefineEstado(const QString &texto) = 0;
    virtual QString Estado() const = 0;
    // Text added at the caption's end; of what was added since the caption
    // was last set, only the last few texts stay (common/TextoEstado.h).
    virtual void AcrescentaEstado(const QString &texto) = 0;
    virtual void DefineRelatorio(const QString &texto) = 0;
    // One line put on top of the report: what DefineRelatorio(linha + "\r\n"
    // + Relatorio()) would set, without copying a report that grows line by line.
    virtual void AntepoeLinhaRelatorio(const QString &linha)
    {
        DefineRelatorio(linha + QStringLiteral("\r\n") + Relatorio());
    }
    // The whole report, newest line first.
    virtual QString Relatorio() const = 0;
    virtual void RepintaRelatorio() = 0;

    // Message boxes. Pending grouped writes are committed first, so that what
    // the message speaks of is on disk while the user reads it; a commit that
    // fails there is thrown as ErroBD and the message is not shown.
    void Mensagem(const QString &texto, Icone icone = Icone::Nenhum,
                  const QString &titulo = TituloPrograma());
    // The message a command ends with once its work is done ("Fim ..."): the
    // progress bar stands full while it is shown.
    void MensagemFinal(const QString &texto, Icone icone = Icone::Informacao,
                       const QString &titulo = TituloPrograma());
    // Yes/No question; true for Yes.
    bool Pergunta(const QString &texto, Icone icone = Icone::Nenhum,
                  const QString &titulo = TituloPrograma());
    // The input box; the default text when the user cancels is empty.
    QString PedeTexto(const QString &pergunta, const QString &titulo = TituloPrograma(),
                      const QString &defeito = QString());

    // "Passo 4": the list lvwTiposMov (columns from 0: code, description, module,
    // VAT, clients, suppliers, stock, banks, cash, counts), lblTipoMovimento and
    // the seven option selectors, read and set by their key.
    enum class Seleccionador { Modulo, AfectaIva, AfectaCli, AfectaFor, AfectaStk, AfectaBan, AfectaCaixa };
    virtual void LimpaTiposMov() = 0;
    virtual int AdicionaLinhaTiposMov(const QStringList &colunas) = 0; // the new row's index
    virtual int NumeroLinhasTiposMov() const = 0;
    virtual QString TextoTiposMov(int linha, int coluna) const = 0;
    virtual void DefineTextoTiposMov(int linha, int coluna, const QString &texto) = 0;
    virtual int LinhaSeleccionadaTiposMov() const = 0; // -1 when none
    virtual void FocaTiposMov() = 0;
    virtual void DefineTipoMovimento(const QString &texto) = 0; // lblTipoMovimento
    virtual QString TipoMovimento() const = 0;
    virtual QString Chave(Seleccionador s) const = 0;
    virtual void DefineChave(Seleccionador s, const QString &chave) = 0;

    // "Passo 6" and the two allocation tabs. Each half of "Passo 6", and each
    // allocation tab, serves one side: the clients or the suppliers.
    enum class Terceiros { Clientes, Fornecedores };
    // The lists lvwAtribClientes / lvwAtribFornece as rows of cells (columns
    // from 0: record number, party, description, date, type, type's
    // description, number, total, balance, allocated; the suppliers' list also
    // the supplier's own number), and the "Todos" boxes chkAcertaAtribTodos_Cli / _For.
    virtual void LimpaAtribuicoes(Terceiros lado) = 0;
    virtual void AdicionaLinhaAtribuicoes(Terceiros lado, const QStringList &celulas) = 0;
    virtual int NumeroLinhasAtribuicoes(Terceiros lado) const = 0;
    virtual QString TextoAtribuicoes(Terceiros lado, int linha, int coluna) const = 0;
    virtual void DefineTextoAtribuicoes(Terceiros lado, int linha, int coluna, const QString &texto) = 0;
    virtual int LinhaSeleccionadaAtribuicoes(Terceiros lado) const = 0; // -1 when none
    virtual void SeleccionaLinhaAtribuicoes(Terceiros lado, int linha) = 0; // selected and scrolled into view
    virtual void FocaAtribuicoes(Terceiros lado) = 0;
    virtual bool TodosAtribuicoes(Terceiros lado) const = 0;
    // The allocation tabs: the code box (txtClienteAtrib / txtForneceAtrib) and
    // the report box (txtRelatorioAtribui / txtRelatorioAtribuiFOR), plain text
    // whose lines end in "\r\n".
    virtual QString CodigoAtribuicao(Terceiros lado) const = 0;
    virtual void LimpaRelatorioAtribuicao(Terceiros lado) = 0;
    // Appends at the end and repaints the box with the next pass of the message loop.
    virtual void AcrescentaRelatorioAtribuicao(Terceiros lado, const QString &texto) = 0;
    virtual QString RelatorioAtribuicao(Terceiros lado) const = 0;

    // What a delete of Passo 3 undid of the work done on a tab, named there
    // for the user to run again (empty: nothing).
    enum class Separador { Passo5, Passo6, AtribuicoesClientes, AtribuicoesFornecedores };
    virtual void DefineAvisoSeparador(Separador separador, const QString &texto) = 0;
    virtual QString AvisoSeparador(Separador separador) const = 0;

    // --- "Passo 5" --------------------------------------------------------
    // The status label lblStatusFinal, hidden until a procedure shows it, and
    // the fields of the product recoding.
    virtual void DefineEstadoFinal(const QString &texto) = 0;
    virtual QString EstadoFinal() const = 0;
    virtual void MostraEstadoFinal() = 0; // made visible; it stays so
    virtual bool EstadoFinalVisivel() const = 0;
    virtual void RepintaEstadoFinal() = 0;
    virtual QString DigitosRetirar() const = 0;    // txtRetiraDigitosCodPro
    virtual int ZerarCodigoResultante() const = 0; // chkRetiraDigitosCodPro_Zerar, 1 when ticked
    virtual QString NumeroZeros() const = 0;       // txtRetiraDigitosCodPro_Zeros

    virtual void CursorEspera(bool activo) = 0; // the hourglass pointer
    virtual void ProcessaEventos() = 0;          // yield to the message loop
    // What a statement that waits for a database another connection holds
    // locked says: the window shows it on the status line of the command's
    // tab, over a bar that shows it waits, and gives back what it replaced
    // once the wait is over. This default sets the caption.
    virtual void MostraEspera(const QString &texto)
    {
        const QString estado = QStringLiteral("\r\n") + texto;
        if (Estado() != estado)
            DefineEstado(estado);
    }

protected:
    // The bar shown full until the command sets it again.
    virtual void CompletaBarra() {}
    virtual void MostraMensagem(const QString &texto, Icone icone, const QString &titulo) = 0;
    virtual bool MostraPergunta(const QString &texto, Icone icone, const QString &titulo) = 0;
    virtual QString MostraPedeTexto(const QString &pergunta, const QString &titulo,
                                    const QString &defeito) = 0;
};
