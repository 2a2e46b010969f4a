#pragma once

#include "common/JanelaConversor.h"
#include "common/TextoEstado.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class ListaFicheiros;
class RotuloGuia;
class SelOpta;

// The program's one window (frmConversor): eight tabs, one per step of a
// conversion, and the progress bar under them. The conversion routines reach it
// through JanelaConversor only.
class FrmConversor : public QWidget, public JanelaConversor {
    Q_OBJECT
public:
    explicit FrmConversor(QWidget *pai = nullptr);
    ~FrmConversor() override;

    // Runs on opening: places the window, fills the lists, sets the version.
    void PreparaFormulario();
    // The handlers of the controls that are not commands.
    void SeleccionaLinhaMarcada(int linha);
    void ActivaProdutoNaoEncontrado();
    void ActualizaListaFicheiros();
    void AparaDigitosCodPro();

    // Runs a command of a button, list or tab. Refused (false) while another
    // command runs; a database error that escapes the command is shown. While
    // it runs, the fields the commands read and every command button are
    // disabled (the tabs stay browsable), and the connection fields read as
    // they stood when it began; all is given back on every way out. The
    // command is of the tab that holds `origem` (its button), or else of the
    // tab shown.
    bool ExecutaComandoJanela(const std::function<void()> &comando, QWidget *origem = nullptr);

    // JanelaConversor
    QString Servidor() const override;
    QString BaseDados() const override;
    QString Login() const override;
    QString Password() const override;
    QString CodigoProdutoSubstituto() const override;
    QString Caminho() const override;
    QStringList Ficheiros() const override;
    void SeleccionaFicheiro(int indice) override;
    int Eliminar() const override;
    int NumeroLinhasTabelas() const override;
    QString TextoLinhaTabelas(int linha) const override;
    QString DestinoLinhaTabelas(int linha) const override;
    bool LinhaTabelasMarcada(int linha) const override;
    void SeleccionaLinhaTabelas(int linha) override;
    void DefineMaximoBarra(int maximo) override;
    int MaximoBarra() const override;
    void DefineValorBarra(int valor) override;
    int ValorBarra() const override;
    void RepintaBarra() override;
    void DefineEstado(const QString &texto) override;
    void AcrescentaEstado(const QString &texto) override;
    QString Estado() const override;
    void DefineRelatorio(const QString &texto) override;
    void AntepoeLinhaRelatorio(const QString &linha) override;
    QString Relatorio() const override;
    void RepintaRelatorio() override;
    void LimpaTiposMov() override;
    int AdicionaLinhaTiposMov(const QStringList &colunas) override;
    int NumeroLinhasTiposMov() const override;
    QString TextoTiposMov(int linha, int coluna) const override;
    void DefineTextoTiposMov(int linha, int coluna, const QString &texto) override;
    int LinhaSeleccionadaTiposMov() const override;
    void FocaTiposMov() override;
    void DefineTipoMovimento(const QString &texto) override;
    QString TipoMovimento() const override;
    QString Chave(Seleccionador s) const override;
    void DefineChave(Seleccionador s, const QString &chave) override;
    // "Passo 6" and the allocation tabs (TabPasso6.cpp, TabAtribuicoes.cpp)
    void LimpaAtribuicoes(Terceiros lado) override;
    void AdicionaLinhaAtribuicoes(Terceiros lado, const QStringList &celulas) override;
    int NumeroLinhasAtribuicoes(Terceiros lado) const override;
    QString TextoAtribuicoes(Terceiros lado, int linha, int coluna) const override;
    void DefineTextoAtribuicoes(Terceiros lado, int linha, int coluna, const QString &texto) override;
    int LinhaSeleccionadaAtribuicoes(Terceiros lado) const override;
    void SeleccionaLinhaAtribuicoes(Terceiros lado, int linha) override;
    void FocaAtribuicoes(Terceiros lado) override;
    bool TodosAtribuicoes(Terceiros lado) const override;
    QString CodigoAtribuicao(Terceiros lado) const override;
    void LimpaRelatorioAtribuicao(Terceiros lado) override;
    void AcrescentaRelatorioAtribuicao(Terceiros lado, const QString &texto) override;
    QString RelatorioAtribuicao(Terceiros lado) const override;
    void DefineAvisoSeparador(Separador separador, const QString &texto) override;
    QString AvisoSeparador(Separador separador) const override;
    void CursorEspera(bool activo) override;
    void ProcessaEventos() override;
    void MostraEspera(const QString &texto) override;
    // "Passo 5" (TabPasso5.cpp)
    void DefineEstadoFinal(const QString &texto) override;
    QString EstadoFinal() const override;
    void MostraEstadoFinal() override;
    bool EstadoFinalVisivel() const override;
    void RepintaEstadoFinal() override;
    QString DigitosRetirar() const override;
    int ZerarCodigoResultante() const override;
    QString NumeroZeros() const override;

    SelOpta *Selector(Seleccionador s) const;

    // The controls, under the names of the design.
    QTabWidget *tabPagina = nullptr;
    QProgressBar *prgBarra = nullptr;
    // "Passo 1"
    QLabel *lblVersao = nullptr;
    // The status lines of the tabs whose commands show no progress of their
    // own ("Passo 2", "Passo 4", "Passo 6", the allocation tabs): hidden,
    // they show what a wait for a locked database says.
    QLabel *lblStatusDBF = nullptr;
    QLabel *lblStatusTiposMov = nullptr;
    QLabel *lblStatusAtrib = nullptr;
    QLabel *lblStatusAtribui = nullptr;
    QLabel *lblStatusAtribuiFOR = nullptr;
    // "Passo 2"
    QLineEdit *txtDestinoServidor = nullptr;
    QLineEdit *txtDestinoLogin = nullptr;
    QLineEdit *txtDestinoPassword = nullptr;
    QLineEdit *txtDestinoBD = nullptr;
    QGroupBox *fraProdutos = nullptr;
    QCheckBox *chkCassificaPro = nullptr;
    QLineEdit *txtProdutoNaoEncontrado = nullptr;
    QPlainTextEdit *txtCaminho = nullptr;
    ListaFicheiros *flsFicheiros = nullptr;
    QPushButton *cmdConverterDBF_SQL = nullptr;
    // "Passo 3"
    QTreeWidget *lvwTabelas = nullptr;
    QCheckBox *chkDeleteTabDetino = nullptr;
    QPushButton *cmdConverteTabela = nullptr;
    QLabel *lblStatus = nullptr;
    QPlainTextEdit *txtRelatorio = nullptr;
    // "Passo 4"
    QTreeWidget *lvwTiposMov = nullptr;
    QLabel *lblTipoMovimento = nullptr;
    SelOpta *oselModulo = nullptr;
    SelOpta *oselAfectaIva = nullptr;
    SelOpta *oselAfectaCli = nullptr;
    SelOpta *oselAfectaFor = nullptr;
    SelOpta *oselAfectaStk = nullptr;
    SelOpta *oselAfectaBan = nullptr;
    SelOpta *oselAfectaCaixa = nullptr;
    QPushButton *cmdActTipoMov = nullptr;
    // "Passo 5"
    QPushButton *cmdLimpaNulos = nullptr;
    QPushButton *cmdCalcularPMC = nullptr;
    QPushButton *cmdCalculaPrecos = nullptr;
    QPushButton *cmdAcertaGuiasRemessa = nullptr;
    QPushButton *cmdRecodificar26 = nullptr;
    QPushButton *cmdRetiraDigitosCodPro = nullptr;
    QLineEdit *txtRetiraDigitosCodPro = nullptr;
    QCheckBox *chkRetiraDigitosCodPro_Zerar = nullptr;
    QLineEdit *txtRetiraDigitosCodPro_Zeros = nullptr;
    QLabel *lblStatusFinal = nullptr;
    QPushButton *Command1 = nullptr; // "Nao Usar": hidden, never shown
    // "Passo 6"
    QPushButton *cmdVerAtribCli = nullptr;
    QPushButton *cmdActSaldoCli = nullptr;
    QCheckBox *chkAcertaAtribTodos_Cli = nullptr;
    QTreeWidget *lvwAtribClientes = nullptr;
    QPushButton *cmdVerAtribFor = nullptr;
    QPushButton *cmdActSaldoFor = nullptr;
    QCheckBox *chkAcertaAtribTodos_For = nullptr;
    QTreeWidget *lvwAtribFornece = nullptr;
    QPushButton *cmdAcertarAtribCli = nullptr; // never shown
    // "Atribuições Indirectas"
    QLineEdit *txtClienteAtrib = nullptr;
    QPushButton *cmdAtribuiIndirect = nullptr;
    QPlainTextEdit *txtRelatorioAtribui = nullptr;
    QLineEdit *txtForneceAtrib = nullptr;
    QPushButton *cmdAtribuiIndirectFOR = nullptr;
    QPlainTextEdit *txtRelatorioAtribuiFOR = nullptr;
    // What a delete of Passo 3 undid of each tab's work: Passo 5, Passo 6 and
    // the two allocation tabs, in the order of Separador.
    QLabel *lblAvisoSeparador[4] = {};

protected:
    void CompletaBarra() override;
    void MostraMensagem(const QString &texto, Icone icone, const QString &titulo) override;
    bool MostraPergunta(const QString &texto, Icone icone, const QString &titulo) override;
    QString MostraPedeTexto(const QString &pergunta, const QString &titulo, const QString &defeito) override;
    bool eventFilter(QObject *objecto, QEvent *evento) override;
    // Opened with the connection fields filled, the tabs show what the
    // target they name holds for them to do again.
    void showEvent(QShowEvent *evento) override;
    // Closed while a command runs, the window stays and says why: the
    // command goes on to its end.
    void closeEvent(QCloseEvent *evento) override;

private:
    static constexpr int SeparadorPasso5 = 4;

    QWidget *CriaPasso1();
    QWidget *CriaPasso2();
    QWidget *CriaPasso3();
    QWidget *CriaPasso4();
    QWidget *CriaPasso5();
    QWidget *CriaPasso6();
    QWidget *CriaAtribuicoes(bool clientes);
    // The notice of a tab, hidden while it says nothing.
    QLabel *CriaAvisoSeparador(Separador separador);
    // The tabs' notices read from the target the connection fields name,
    // when they name another than the notices were last read from
    // (AvisosSeparadores.cpp).
    void LeAvisosSeparadores();
    void LigaLeituraAvisos();
    // A status line in the style of lblStatusFinal (framed, "...", hidden
    // until a command shows it), that many lines high.
    QLabel *CriaEstadoSeparador(const QString &nome, int linhas = 2);
    // The status line of the tab of that index, lblStatus and lblStatusFinal
    // apart; none for "Passo 1".
    QLabel *EstadoDoSeparador(int pagina) const;
    QTreeWidget *ListaAtribuicoes(Terceiros lado) const;
    QPlainTextEdit *RelatorioAtribuicaoEcra(Terceiros lado) const;
    void LigaComando(QPushButton *botao, void (*comando)());
    // Fields that a command reads: disabled while any command runs.
    void CamposDosComandos(std::initializer_list<QWidget *> campos);
    void IniciaComando(QWidget *origem);
    void TerminaComando(bool concluido);
    // The box that says a command runs, closed if it stands.
    void FechaAvisoFecho();
    void MostraLinhaTiposMov(QTreeWidgetItem *item);

    // While a command runs, the bar, the caption and the pointer on the screen
    // follow the values below with the loop's next pass (Progresso.cpp).
    void MostraBarra(bool exacto);
    void MostraEstadoActual();
    void MostraEstadoFinalActual();
    void AplicaCursor();
    void MostraPendentes();
    // What a wait for a locked database showed in place of the captions and
    // the bar given back, once the command goes on.
    void FimDaEspera();
    // The allocation lists' columns widened to what they hold (TabPasso6.cpp).
    void AjustaColunasAtribuicoes();

    // The connection fields as a running command read them when it began: it
    // works on one database to its end, whatever the fields show meanwhile.
    struct DadosLigacao {
        QString servidor, baseDados, login, password;
    };
    std::optional<DadosLigacao> ligacaoComando_;
    std::vector<QWidget *> bloqueadosEmComando_; // command buttons and the fields the commands read
    QPointer<QWidget> focoAntesDoComando_; // a control disabled while it had the focus
    bool barraUsada_ = false;    // the running command has set the bar
    bool barraCompleta_ = false; // the command that set the bar is done: it shows full
    bool atribuicoesMudadas_ = false; // rows added to an allocation list by the running command
    int paginaComando_ = -1;          // the tab the running command was started from
    bool estadoUsado_ = false;        // the running command has written the caption of "Passo 3"

    int maximoBarra_ = 100;
    int valorBarra_ = 0;
    TextoEstado estado_;
    bool estadoPendente_ = false;
    // While a statement waits for a locked database, the status line of the
    // command's tab counts (lblStatusFinal for "Passo 5", lblStatus
    // otherwise, and lblStatus too where the command writes it) over a busy
    // bar; what they showed before is kept to be given back.
    bool emEspera_ = false;
    bool esperaNoEstado_ = false, esperaNoEstadoFinal_ = false;
    TextoEstado estadoAntesDaEspera_;
    QString estadoFinalAntesDaEspera_;
    bool estadoFinalVisivelAntesDaEspera_ = false;
    QLabel *esperaNoSeparador_ = nullptr; // the status line of another tab that counts
    QString separadorAntesDaEspera_;
    bool separadorVisivelAntesDaEspera_ = false;
    // The target the tabs' notices were read from: server, database, login
    // and a hash of the password, as the fields named them then.
    QString avisosLidosDe_;
    QPointer<QMessageBox> avisoFecho_; // the box that says a command runs, while it is open
    bool estadoCortado_ = false; // the label shows the start of the caption only
    QElapsedTimer passagem_;     // the loop's last pass during a yield
    QString tipoMovimento_ = QStringLiteral("...............");
    // The report: the lines put on top since (oldest first) over the text last
    // set or typed into the box.
    QStringList linhasRelatorio_;
    QString relatorio_;
    bool escrevendoRelatorio_ = false;
    bool preenchendo_ = false;
    bool cursorEspera_ = false;
    bool cursorPedido_ = false;
    QString relatorioAtribuicao_[2]; // the allocation tabs' reports, lines ended by "\r\n"
    QString estadoFinal_ = QStringLiteral("...");
    bool estadoFinalPendente_ = false;
};
