import QtQuick
import QtQuick.Dialogs
import Quillmar

// The toolkit's file dialogs, opened on behalf of PickerHost.
Item {
    FileDialog {
        id: imageDialog
        objectName: "imageDialog"
        nameFilters: ["Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"]
        onAccepted: PickerHost.imagesChosen(fileMode === FileDialog.OpenFiles ? selectedFiles : [selectedFile])
        onRejected: PickerHost.imagesChosen([])
    }
    FolderDialog {
        id: folderDialog
        objectName: "folderDialog"
        onAccepted: PickerHost.folderChosen(selectedFolder)
        onRejected: PickerHost.folderCancelled()
    }
    Connections {
        target: PickerHost
        function onImagePickRequested(multiple, startInPictures) {
            imageDialog.fileMode = multiple ? FileDialog.OpenFiles : FileDialog.OpenFile;
            if (startInPictures)
                imageDialog.currentFolder = PickerHost.picturesFolder();
            imageDialog.open();
        }
        function onFolderPickRequested() {
            folderDialog.open();
        }
    }
}
