object Form3: TForm3
  Left = 0
  Top = 0
  Caption = 'Pryn Direct2D (zandr)'
  ClientHeight = 571
  ClientWidth = 912
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tah¿Øoma'
  Font.Style = []
  OldCreateOrder = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 667
    Height = 552
    Align = alClient
    Caption = 'Panel1'
    TabOrder = 0
    OnMouseDown = Panel1MouseDown
    OnMouseMove = Panel1MouseMove
    OnMouseUp = Panel1MouseUp
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 552
    Width = 912
    Height = 19
    Panels = <>
  end
  object TabbedNotebook1: TTabbedNotebook
    Left = 667
    Top = 0
    Width = 245
    Height = 552
    Align = alRight
    TabFont.Charset = DEFAULT_CHARSET
    TabFont.Color = clBtnText
    TabFont.Height = -11
    TabFont.Name = 'Tah¿Øoma'
    TabFont.Style = []
    TabOrder = 2
    object TTabPage
      Left = 4
      Top = 24
      Caption = 'Default'
      object Memo1: TMemo
        Left = 0
        Top = 0
        Width = 237
        Height = 524
        Align = alClient
        Lines.Strings = (
          'Memo1'#55357
          ''
          'Mouse L button + move('#46300#47001') : '#51060#48120#51648' '#51060#46041'.')
        TabOrder = 0
      end
    end
  end
end
